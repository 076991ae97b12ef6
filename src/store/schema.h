// The practice database's tables and the migration batch run at every start.
#pragma once

namespace orbisk::store {

// Eight steps in a fixed order, each a no-op when its object already exists, so the one
// batch brings both a new and an older database to the current shape. The database's
// name carries the only version marker; there is no version table.
extern const char* const MIGRATION_BATCH;

}  // namespace orbisk::store
