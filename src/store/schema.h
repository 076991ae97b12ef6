// The practice database's tables and the migration batch run at every start.
#pragma once

namespace orbisk::store {

// Ten steps in a fixed order (the last two: indexes by client and the change notices
// the in-memory copy of the practice follows), each a no-op when its object already exists, so the one
// batch brings both a new and an older database to the current shape. The database's
// name carries the only version marker; there is no version table.
extern const char* const MIGRATION_BATCH;

}  // namespace orbisk::store
