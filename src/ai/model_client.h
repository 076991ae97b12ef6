// The one client of the generative model service: where it is, which model, the user's
// key, and the call that sends a prompt and gives back the answer text. Nothing is
// retried, streamed or cached. Calls block; callers run them on a worker thread.
#pragma once

#include <string>
#include <string_view>

#include "ai/model_request.h"
#include "base/error.h"

namespace orbisk::ai {

inline constexpr const char* DEFAULT_MODEL_SERVICE_URL = "https://generativelanguage.googleapis.com";
inline constexpr const char* DEFAULT_MODEL = "gemini-2.5-flash";

struct ModelService {
  std::string baseUrl = DEFAULT_MODEL_SERVICE_URL;  // scheme and host; the path is fixed
  std::string model;                                // empty: DEFAULT_MODEL
  std::string accessKey;                            // trimmed before use; sent in a header, never in the URL
  // A request that gets no answer at all ends after this; generous, since long answers
  // take the service a while.
  long timeoutMs = 5 * 60 * 1000;
};

// $ORBISK_GEMINI_URL, when set, replaces the service's address.
ModelService modelServiceFromEnvironment();

// A call that gave no answer text. `what()` is the message the user sees after the
// action's prefix, in English or Turkish as the call was asked.
struct ModelFailure : base::Error {
  explicit ModelFailure(const std::string& message) : base::Error(base::ErrorCode::modelFailed, message) {}
};

// POST {base}/v1beta/models/{model}:generateContent with the request body. Returns the
// first text part of the first candidate, trimmed. A non-success status fails with
// "API call failed." plus " (" + the service's error.message + ")" when the body has one;
// no text fails with "Empty response from AI."; no answer fails with the transport's
// own message. `languageCode` picks the Turkish forms for "tr".
std::string callModel(const ModelService& service, const ModelRequest& request, std::string_view languageCode);

// The same for the three session analyses: the service's message reads
// " (Gemini API: " + message + ")", no text is "Empty response returned from AI.", and the
// answer is returned as it came, untrimmed.
std::string callModelForSessionAnalysis(const ModelService& service, const ModelRequest& request,
                                        std::string_view languageCode);

// The program is closing: calls under way end at once (failing with "Operation was
// aborted by an application callback"), and so does any call made after this. Without it a
// window closed while the service is still thinking would wait for the answer, up to the
// five-minute limit.
void stopModelCalls();

}  // namespace orbisk::ai
