// The columns of the four practice tables in their table order, with the kind of value
// each holds: the backup document writes and reads rows by these lists.
#pragma once

#include <string_view>
#include <vector>

namespace orbisk::store {

enum class ColumnKind { Text, Uuid, Integer, Double, Boolean, Date, Timestamp, Time };

struct BackupColumn {
  std::string_view name;
  ColumnKind kind;
};

const std::vector<BackupColumn>& clientColumns();
const std::vector<BackupColumn>& sessionColumns();
const std::vector<BackupColumn>& alertColumns();
const std::vector<BackupColumn>& packageColumns();

}  // namespace orbisk::store
