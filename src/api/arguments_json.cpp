#include "api/arguments_json.h"

#include <simdjson.h>

#include <cstdint>
#include <string>

namespace orbisk::api {

namespace {

// Bodies below this size go to the JSON library's parser: for them it is quick enough.
constexpr std::size_t LARGE_BODY = 64 * 1024;

// The value as the JSON library's parser would make it: whole numbers from 0 up are
// unsigned, those below 0 signed, the rest floating.
nlohmann::json converted(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      nlohmann::json out = nlohmann::json::object();
      for (const auto field : simdjson::dom::object(e)) out[std::string(field.key)] = converted(field.value);
      return out;
    }
    case element_type::ARRAY: {
      nlohmann::json out = nlohmann::json::array();
      for (const simdjson::dom::element item : simdjson::dom::array(e)) out.push_back(converted(item));
      return out;
    }
    case element_type::STRING: return std::string(std::string_view(e));
    case element_type::INT64: {
      const std::int64_t n = std::int64_t(e);
      return n >= 0 ? nlohmann::json(static_cast<std::uint64_t>(n)) : nlohmann::json(n);
    }
    case element_type::UINT64: return std::uint64_t(e);
    case element_type::DOUBLE: return double(e);
    case element_type::BOOL: return bool(e);
    case element_type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

}  // namespace

bool nestedDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

nlohmann::json parseArgumentsJson(std::string_view text, int maxDepth) {
  if (nestedDeeperThan(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  if (text.size() >= LARGE_BODY) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // Anything simdjson turns down (a number beyond 64 bits, say) is left to the JSON
    // library, which decides as it always has.
    if (!parser.parse(simdjson::padded_string(text)).get(root)) return converted(root);
  }
  return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace orbisk::api
