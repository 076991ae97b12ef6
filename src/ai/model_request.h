// The one request body every model feature sends, and the generation settings a prompt
// kind carries. Serialised with its keys in a fixed order.
#pragma once

#include <string>

namespace orbisk::ai {

struct GenerationSettings {
  double temperature = 0.6;
  double topP = 0.95;
  int maxOutputTokens = 1024;
};

struct ModelRequest {
  std::string systemText;
  std::string userText;
  GenerationSettings generation;
};

// {"systemInstruction":{"parts":[{"text":…}]},"contents":[{"role":"user","parts":[{"text":…}]}],
//  "generationConfig":{"temperature","topP","maxOutputTokens","thinkingConfig":{"thinkingBudget":0}}}
// The thinking settings are shared by every kind and always come last.
std::string requestBody(const ModelRequest& request);

}  // namespace orbisk::ai
