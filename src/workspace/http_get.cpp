/*
 * Performs one blocking GET with libcurl and returns its status and body, throwing NetworkError
 * when no answer arrives; urlEncode percent-encodes query values for such URLs. Both functions
 * first run curl's global initialisation through a function-local static, so it happens once and
 * before any handle is created.
 */
#include "workspace/http_get.h"

#include <curl/curl.h>

#include <memory>

namespace orbisk::workspace {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureCurlGlobal() {
  static CurlGlobal once;  // thread-safe initialisation, before any handle exists
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  static constexpr std::size_t LIMIT = 4 * 1024 * 1024;  // a place search answer is a few kB
  auto* body = static_cast<std::string*>(target);
  // Returning a count different from the one curl passed stops the transfer with an error, so an
  // oversized body makes httpGet throw NetworkError.
  if (body->size() + size * count > LIMIT) return 0;  // aborts the transfer
  body->append(data, size * count);
  return size * count;
}

}  // namespace

HttpAnswer httpGet(const std::string& url, long timeoutMs) {
  ensureCurlGlobal();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw NetworkError("cannot create an HTTP handle");
  HttpAnswer answer;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);  // called from worker threads
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // An empty string lets curl offer every encoding it supports and decompress the body itself.
  curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Orbisk");
  const CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK) throw NetworkError(curl_easy_strerror(code));
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

std::string urlEncode(const std::string& text) {
  ensureCurlGlobal();
  std::unique_ptr<char, decltype(&curl_free)> encoded(
      curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), curl_free);
  // A null result from curl becomes an empty string.
  return encoded ? std::string(encoded.get()) : std::string();
}

}  // namespace orbisk::workspace
