// The store's rows are named by base's row id: the one UUID check and the id held as two
// numbers (base/row_id.h).
#pragma once

#include <string_view>

#include "base/row_id.h"

namespace orbisk::store {

using base::RowId;
using base::RowIdHash;
using base::rowIdOf;
using base::rowIdText;
inline bool isRowIdText(std::string_view text) { return base::isUuid(text); }

}  // namespace orbisk::store
