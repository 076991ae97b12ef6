// A command's arguments read from the JSON the page sent. A large body (an imported
// backup travels as one text of a hundred megabytes) is parsed with simdjson, many times
// quicker than the JSON library's own parser; the value is the same either way.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace orbisk::api {

// No command needs arguments nested deeper than this; deeper ones are refused before any
// parser or check recurses into them (each level costs stack in both).
inline constexpr int MAX_ARGUMENT_DEPTH = 64;

// True when the arrays and objects of `text` nest deeper than `limit`: one plain pass
// that skips over strings, so it is safe on any input.
bool nestedDeeperThan(std::string_view text, int limit);

// The parsed value; a discarded value (is_discarded()) when the text is not JSON or nests
// deeper than `maxDepth`.
nlohmann::json parseArgumentsJson(std::string_view text, int maxDepth = MAX_ARGUMENT_DEPTH);

}  // namespace orbisk::api
