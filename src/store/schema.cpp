/*
 * Holds the single SQL batch that creates the practice database and brings an older one up to
 * date. It creates the tables as first released, then adds columns, indexes, and the change-notice
 * triggers. Every step uses IF NOT EXISTS or CREATE OR REPLACE, so running the whole batch again
 * at each start changes nothing that is already in place. The order matters: each ALTER needs its
 * table to exist, and the triggers need the two functions defined just before them.
 */
#include "store/schema.h"

namespace orbisk::store {

// Step 3 repeats the fee and currency columns of step 2 for tables made before those columns
// existed; on a new table the ADDs change nothing. The UNIQUE constraint lets one client hold a
// given transit for a given date only once. Both trigger functions return NULL, and an AFTER
// trigger's result is ignored. PostgreSQL delivers notices only at commit and may fold identical
// ones within one transaction. A bulk alert update therefore sends one "transit_alerts" rather
// than one notice per row, while row notices carry "table id", e.g. "sessions <uuid>".
const char* const MIGRATION_BATCH = R"SQL(
-- 1. clients, as first released
CREATE TABLE IF NOT EXISTS clients (
  id UUID PRIMARY KEY DEFAULT gen_random_uuid(),
  name TEXT NOT NULL,
  birth_date DATE NOT NULL,
  birth_time TIME NOT NULL,
  birth_place TEXT NOT NULL,
  email TEXT,
  phone TEXT,
  referral_source TEXT,
  status TEXT DEFAULT 'active' CHECK (status IN ('active', 'passive')),
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

-- 2. sessions, as first released
CREATE TABLE IF NOT EXISTS sessions (
  id UUID PRIMARY KEY DEFAULT gen_random_uuid(),
  client_id UUID REFERENCES clients(id) ON DELETE CASCADE,
  session_date DATE NOT NULL,
  topic TEXT,
  notes TEXT,
  next_session_focus TEXT,
  fee INTEGER DEFAULT 120,
  currency VARCHAR(10) DEFAULT '$',
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

-- 3. fees and the AI texts of a session
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS fee INTEGER DEFAULT 120;
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS currency VARCHAR(10) DEFAULT '$';
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS summary TEXT;
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS suggestions TEXT;
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS comments TEXT;
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS session_time TEXT;

-- 4. geocoded birth place, then tags
ALTER TABLE clients ADD COLUMN IF NOT EXISTS latitude DOUBLE PRECISION;
ALTER TABLE clients ADD COLUMN IF NOT EXISTS longitude DOUBLE PRECISION;
ALTER TABLE clients ADD COLUMN IF NOT EXISTS timezone TEXT;
ALTER TABLE clients ADD COLUMN IF NOT EXISTS country TEXT;
ALTER TABLE clients ADD COLUMN IF NOT EXISTS tags TEXT;

-- 5. outreach opportunities found by the transit scan
CREATE TABLE IF NOT EXISTS transit_alerts (
  id UUID PRIMARY KEY DEFAULT gen_random_uuid(),
  client_id UUID REFERENCES clients(id) ON DELETE CASCADE,
  transit_name TEXT NOT NULL,
  target_date DATE NOT NULL,
  dismissed BOOLEAN DEFAULT FALSE,
  UNIQUE (client_id, transit_name, target_date)
);

-- 6. the outreach pipeline state
ALTER TABLE transit_alerts ADD COLUMN IF NOT EXISTS status TEXT DEFAULT 'pending';
ALTER TABLE transit_alerts ADD COLUMN IF NOT EXISTS contacted_at TIMESTAMP;
ALTER TABLE transit_alerts ADD COLUMN IF NOT EXISTS snooze_until DATE;

-- 7. prepaid packages
CREATE TABLE IF NOT EXISTS packages (
  id UUID PRIMARY KEY DEFAULT gen_random_uuid(),
  client_id UUID REFERENCES clients(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  total_sessions INTEGER NOT NULL,
  price INTEGER DEFAULT 0,
  currency VARCHAR(10) DEFAULT '$',
  purchased_at DATE NOT NULL,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

-- 8. package draw-down and appointments (package_id has no foreign key on purpose:
-- deleting a package unlinks its sessions first)
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS package_id UUID;
ALTER TABLE sessions ADD COLUMN IF NOT EXISTS appt_status TEXT;

-- 9. lookups by client: the client card, the booked promotion and the cascades of a
-- client's deletion read these tables by client_id
CREATE INDEX IF NOT EXISTS sessions_client_id_idx ON sessions (client_id);
CREATE INDEX IF NOT EXISTS packages_client_id_idx ON packages (client_id);
CREATE INDEX IF NOT EXISTS sessions_package_id_idx ON sessions (package_id);

-- 10. the UTC offset picked for a birth time the clocks skipped or repeated (seconds east
-- of UTC); NULL: the zone's rules decide
ALTER TABLE clients ADD COLUMN IF NOT EXISTS birth_utc_offset INTEGER;

-- 11. change notices for the program's in-memory copy of the practice: every committed
-- change to a row names its table and id on the channel orbisk_changes (outreach rows
-- only name their table, and only when updated or deleted), so a copy kept by this
-- or another running instance can follow writes it did not make itself.
CREATE OR REPLACE FUNCTION orbisk_notify_row_change() RETURNS trigger LANGUAGE plpgsql AS $fn$
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM pg_notify('orbisk_changes', TG_TABLE_NAME || ' ' || OLD.id::text);
  ELSE
    PERFORM pg_notify('orbisk_changes', TG_TABLE_NAME || ' ' || NEW.id::text);
  END IF;
  RETURN NULL;
END
$fn$;
CREATE OR REPLACE FUNCTION orbisk_notify_table_change() RETURNS trigger LANGUAGE plpgsql AS $fn$
BEGIN
  PERFORM pg_notify('orbisk_changes', TG_TABLE_NAME);
  RETURN NULL;
END
$fn$;
CREATE OR REPLACE TRIGGER clients_changes AFTER INSERT OR UPDATE OR DELETE ON clients
  FOR EACH ROW EXECUTE FUNCTION orbisk_notify_row_change();
CREATE OR REPLACE TRIGGER sessions_changes AFTER INSERT OR UPDATE OR DELETE ON sessions
  FOR EACH ROW EXECUTE FUNCTION orbisk_notify_row_change();
CREATE OR REPLACE TRIGGER packages_changes AFTER INSERT OR UPDATE OR DELETE ON packages
  FOR EACH ROW EXECUTE FUNCTION orbisk_notify_row_change();
-- A table emptied at once names only itself: the copy reads that table again.
CREATE OR REPLACE TRIGGER clients_truncated AFTER TRUNCATE ON clients
  FOR EACH STATEMENT EXECUTE FUNCTION orbisk_notify_table_change();
CREATE OR REPLACE TRIGGER sessions_truncated AFTER TRUNCATE ON sessions
  FOR EACH STATEMENT EXECUTE FUNCTION orbisk_notify_table_change();
CREATE OR REPLACE TRIGGER packages_truncated AFTER TRUNCATE ON packages
  FOR EACH STATEMENT EXECUTE FUNCTION orbisk_notify_table_change();
-- Outreach rows are inserted as 'pending' by the scan, thousands at a time, and only
-- their updates and deletions move the progress counts: inserts send no notice, and a
-- statement that changes no row sends none either.
CREATE OR REPLACE TRIGGER transit_alerts_progress AFTER UPDATE OR DELETE ON transit_alerts
  FOR EACH ROW EXECUTE FUNCTION orbisk_notify_table_change();
CREATE OR REPLACE TRIGGER transit_alerts_truncated AFTER TRUNCATE ON transit_alerts
  FOR EACH STATEMENT EXECUTE FUNCTION orbisk_notify_table_change();
)SQL";

}  // namespace orbisk::store
