#include "ai/model_request.h"

#include <nlohmann/json.hpp>

namespace orbisk::ai {

namespace {
using Ordered = nlohmann::ordered_json;

// Asks the model not to spend output tokens on hidden reasoning; merged into every kind.
Ordered sharedGeneration() { return Ordered{{"thinkingConfig", Ordered{{"thinkingBudget", 0}}}}; }
}  // namespace

std::string requestBody(const ModelRequest& request) {
  Ordered body = Ordered::object();
  body["systemInstruction"] = Ordered{{"parts", Ordered::array({Ordered{{"text", request.systemText}}})}};
  body["contents"] =
      Ordered::array({Ordered{{"role", "user"}, {"parts", Ordered::array({Ordered{{"text", request.userText}}})}}});
  Ordered config = Ordered::object();
  config["temperature"] = request.generation.temperature;
  config["topP"] = request.generation.topP;
  config["maxOutputTokens"] = request.generation.maxOutputTokens;
  const Ordered shared = sharedGeneration();
  for (const auto& [key, value] : shared.items()) config[key] = value;
  body["generationConfig"] = std::move(config);
  // Invalid UTF-8 in a typed note must not stop the request; it is replaced, not dropped.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orbisk::ai
