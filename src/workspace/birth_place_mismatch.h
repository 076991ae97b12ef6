// Whether a client's stored country is named in its birth-place text, with the common
// alternative names of a few countries ("Springfield, USA" names "United States").
#pragma once

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

// True when the client has a country, its birth place has at least two comma-separated
// non-empty parts, and the lower-cased birth place contains neither the lower-cased
// country nor any alias of it.
bool birthPlaceMismatch(const nlohmann::json& client);

}  // namespace orbisk::workspace
