// A command's arguments read from the JSON the page sent. A large body (an imported
// backup travels as one text of a hundred megabytes) is parsed with simdjson, many times
// quicker than the JSON library's own parser; the value is the same either way.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace orbisk::api {

// The parsed value; a discarded value (is_discarded()) when the text is not JSON.
nlohmann::json parseArgumentsJson(std::string_view text);

}  // namespace orbisk::api
