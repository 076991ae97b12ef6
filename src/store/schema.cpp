#include "store/schema.h"

namespace orbisk::store {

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
)SQL";

}  // namespace orbisk::store
