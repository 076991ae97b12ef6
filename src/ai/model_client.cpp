/*
 * Sends one request to the generative model service over libcurl and turns the reply into answer
 * text or a ModelFailure. call builds the URL, post does the blocking HTTP exchange, and firstText
 * extracts the text from the JSON. The two public calls differ only in their Variant: the wording
 * around the service's error message, the empty-answer text, and whether the answer is trimmed. A
 * process-wide stopped flag, checked before and during every transfer, lets stopModelCalls end all
 * calls.
 */
#include "ai/model_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "ai/prompt_text.h"
#include "base/text_limits.h"
#include "i18n/strings.h"

namespace orbisk::ai {

namespace {

using Json = nlohmann::json;

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// curl_global_init must run before any handle exists. post holds a function-local static of this
// type, so the first call runs it once, and C++ guarantees that initialisation is thread-safe.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// libcurl write callback. Returning a count other than the bytes handed in makes curl_easy_perform
// fail with a write error, which post turns into a ModelFailure.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  // Far above any real answer; a runaway body ends the transfer instead of the memory.
  static constexpr std::size_t LIMIT = 64 * 1024 * 1024;
  auto* body = static_cast<std::string*>(target);
  if (body->size() + size * count > LIMIT) return 0;
  body->append(data, size * count);
  return size * count;
}

// Set by stopModelCalls and never cleared, so once shutdown starts every later post fails as well.
std::atomic<bool> stopped{false};

// libcurl asks this a few times a second while a transfer runs; non-zero ends it.
int keepGoing(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return stopped.load() ? 1 : 0; }

// One JSON POST. Throws ModelFailure with the transport's message when no answer came;
// that message names the failure only, never the URL or the key.
HttpAnswer post(const std::string& url, const std::string& key, const std::string& body, long timeoutMs) {
  static CurlGlobal once;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw ModelFailure("cannot create an HTTP handle");
  const std::string keyHeader = "x-goog-api-key: " + key;
  // The header list must outlive curl_easy_perform; headerList frees it when post returns or
  // throws.
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, keyHeader.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
  HttpAnswer answer;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  // CURLOPT_POSTFIELDS does not copy the data, so body must stay alive until curl_easy_perform
  // returns, which the caller's reference guarantees.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);  // runs on worker threads
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);  // the key goes to the service only
  // An empty string offers every encoding libcurl supports, and libcurl decodes the reply before
  // appendBody sees it.
  curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Orbisk");
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, keepGoing);
  // Progress callbacks are off by default; without this line keepGoing would never be called.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  // Checked before the transfer too, so a call made after stopModelCalls fails at once with the
  // same message as one aborted mid-transfer.
  if (stopped.load()) throw ModelFailure(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
  const CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK) throw ModelFailure(curl_easy_strerror(code));
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

// candidates[0].content.parts[0].text; further parts and candidates are ignored.
std::string firstText(const Json& body) {
  // Walks the fixed path, where "0" means the first element of an array. A missing key, wrong type
  // or empty array yields "". A discarded parse result is neither an array nor an object, so
  // invalid JSON also yields "", which call reports as an empty answer.
  const Json* at = &body;
  for (const char* key : {"candidates", "0", "content", "parts", "0", "text"}) {
    if (key[0] == '0') {
      if (!at->is_array() || at->empty()) return "";
      at = &(*at)[0];
    } else {
      if (!at->is_object()) return "";
      const auto it = at->find(key);
      if (it == at->end()) return "";
      at = &*it;
    }
  }
  return at->is_string() ? at->get<std::string>() : "";
}

struct Variant {
  const char* serviceMessageOpen;  // before the service's error.message
  const char* emptyAnswerId;       // fixed-text id of the empty-answer message
  bool trim;
};
constexpr Variant PLAIN{" (", "emptyAiResponse", true};
constexpr Variant SESSION_ANALYSIS{" (Gemini API: ", "emptyAiResponseSession", false};

std::string call(const ModelService& service, const ModelRequest& request, std::string_view language,
                 const Variant& variant) {
  const std::string model = service.model.empty() ? DEFAULT_MODEL : service.model;
  std::string base = service.baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string url = base + "/v1beta/models/" + model + ":generateContent";
  const HttpAnswer answer = post(url, trimmed(service.accessKey), requestBody(request), service.timeoutMs);

  // Any status outside 2xx fails. The service's message is appended only when the body parses to
  // an object whose error.message is a string; a non-JSON body keeps the plain message, because
  // parsing does not throw here.
  if (answer.status < 200 || answer.status > 299) {
    std::string message = i18n::englishOrTurkish("apiCallFailed", language);
    const Json body = Json::parse(answer.body, nullptr, false);
    if (!body.is_discarded() && body.is_object()) {
      const auto error = body.find("error");
      if (error != body.end() && error->is_object()) {
        const auto text = error->find("message");
        if (text != error->end() && text->is_string())
          message += variant.serviceMessageOpen + text->get<std::string>() + ")";
      }
    }
    throw ModelFailure(message);
  }

  const std::string text = firstText(Json::parse(answer.body, nullptr, false));
  if (text.empty()) throw ModelFailure(i18n::englishOrTurkish(variant.emptyAnswerId, language));
  // Stored whole and read back with every load of the client's sessions: a bound, said.
  if (text.size() > base::MAX_MODEL_ANSWER_BYTES)
    throw ModelFailure(i18n::substitute(i18n::text(language, "modelAnswerTooLong"),
                                        {{"n", std::to_string(base::MAX_MODEL_ANSWER_BYTES / 1024)}}));
  // The length bound is checked on the untrimmed text, so both variants reject the same answers.
  return variant.trim ? trimmed(text) : text;
}

}  // namespace

// Only the base URL comes from the environment. An unset or empty variable keeps the default, and
// model, key and timeout stay at their defaults.
ModelService modelServiceFromEnvironment() {
  ModelService service;
  if (const char* url = std::getenv("ORBISK_GEMINI_URL"); url && *url) service.baseUrl = url;
  return service;
}

std::string callModel(const ModelService& service, const ModelRequest& request, std::string_view languageCode) {
  return call(service, request, languageCode, PLAIN);
}

std::string callModelForSessionAnalysis(const ModelService& service, const ModelRequest& request,
                                        std::string_view languageCode) {
  return call(service, request, languageCode, SESSION_ANALYSIS);
}

void stopModelCalls() { stopped.store(true); }

}  // namespace orbisk::ai
