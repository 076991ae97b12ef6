// Where the PostgreSQL server programs (initdb, postgres) are installed on this machine.
#pragma once

#include <string>

namespace orbisk::store {

// Looks, in order, at $ORBISK_PG_BINDIR, `pg_config --bindir`, then the usual Debian and
// source-install folders (newest major version first). Throws StoreError when none holds
// both initdb and postgres.
std::string findPostgresBinDir();

}  // namespace orbisk::store
