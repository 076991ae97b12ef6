// What the prompt tests compare against: the assistant preamble as written, and the
// request body a kind must produce, rebuilt from its expected texts and settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ai/model_request.h"

namespace orbisk::testing {

// Every system instruction starts with this exact text, then a newline and the kind's own line.
inline const std::string PREAMBLE =
    "You are an expert analytical assistant for a professional consulting astrologer. You assist the astrologer, "
    "not the client directly. You blend psychological depth with precise Western astrological knowledge. Reason "
    "ONLY from the data you are given — never fabricate chart placements, aspects, or transits that are not "
    "provided. Be concrete and specific to THIS client; avoid generic horoscope platitudes, filler, and flattery. "
    "When astrological timing is given, reference the specific transit by name and date.";

// Fields in order: system text, user text, temperature, topP, output-token limit; the tests fill
// them by position.
struct ExpectedRequest {
  std::string system, user;
  double temperature, topP;
  int tokens;
};

// The JSON a request must serialize to: one system part, one user turn, and a generation config
// whose thinking budget is always 0.
inline nlohmann::json expectedBody(const ExpectedRequest& e) {
  return {{"systemInstruction", {{"parts", {{{"text", e.system}}}}}},
          {"contents", {{{"role", "user"}, {"parts", {{{"text", e.user}}}}}}},
          {"generationConfig",
           {{"temperature", e.temperature},
            {"topP", e.topP},
            {"maxOutputTokens", e.tokens},
            {"thinkingConfig", {{"thinkingBudget", 0}}}}}};
}

inline void expectBody(const ai::ModelRequest& request, const ExpectedRequest& e, const std::string& name) {
  // Parses the produced body and compares JSON values, so key order and spacing don't matter;
  // `name` labels a failure.
  EXPECT_EQ(nlohmann::json::parse(ai::requestBody(request)), expectedBody(e)) << name;
}

}  // namespace orbisk::testing
