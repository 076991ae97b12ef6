// The JSON files of this folder as compiled into the library (generated source).
#pragma once

namespace orbisk::i18n::detail {

struct EmbeddedTable {
  const char* fileName;  // e.g. "en.json"; nullptr ends the list
  const char* text;
};

extern const EmbeddedTable kEmbeddedTables[];

}  // namespace orbisk::i18n::detail
