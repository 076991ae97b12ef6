// Turning statement parameters into libpq text values and result rows into JSON.
#pragma once

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::store {

using Json = nlohmann::json;

// One parameter as the text the server parses; nullopt is SQL NULL. Numbers keep their
// exact written form, booleans become true/false, objects and arrays their JSON text.
// A text holding the NUL character throws StoreError: the server cannot store it.
std::optional<std::string> parameterText(const Json& value);

// Rows as objects (column name or alias → value). NULL → null; integer, floating and
// numeric columns → numbers; boolean → true/false; json/jsonb → parsed JSON; everything
// else (UUID, DATE, TIME, TIMESTAMP, text) → the server's text form.
Json rowsToJson(const PGresult* result);

}  // namespace orbisk::store
