/*
 * Downloads one HTTPS resource into a string in memory. fetch checks the address, sets up a curl
 * handle and blocks in curl_easy_perform, while curl hands each piece of the body to on_data. The
 * two share a Transfer on fetch's stack, which gathers the body, reports progress through the
 * caller's events and remembers whether the size limit ended the transfer.
 */
#include "components/updater/https_fetch.hpp"

#include <curl/curl.h>

#include <memory>

namespace updater {

namespace {

struct Transfer {
  CURL* curl;
  const FetchOptions* options;
  const FetchEvents* events;
  std::string body;
  bool started = false;
  bool too_big = false;
  // Reports the length at most once, though on_data calls it for every chunk and fetch again at
  // the end. A length still negative means none is known and becomes nullopt.
  void start() {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (events->started)
      events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  }
};

size_t on_data(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  t->start();
  // Tested before appending, so the body never exceeds max_bytes: with a limit of 10 and 8 bytes
  // held, 2 more are kept and 3 more end the transfer.
  if (t->body.size() + len > t->options->max_bytes) {
    t->too_big = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, len);
  if (t->events->chunk) t->events->chunk(len);
  return len;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

shell::Status require_https(std::string_view url) {
  if (!starts_with_nocase(url, "https://"))
    return shell::err("refused: the update address is not HTTPS: " + std::string(url));
  return shell::ok_status();
}

shell::Result<std::string> fetch(std::string_view url, const FetchOptions& options, const FetchEvents& events) {
  if (auto s = require_https(url); !s) return shell::err(s.error());
  static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!curl_ready) return shell::err("the HTTP client failed to start");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return shell::err("the HTTP client failed to start");
  Transfer t{curl.get(), &options, &events, {}};
  const std::string address(url);
  char error[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
  // A stalled server ends the transfer instead of hanging it for ever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "trelvik-updater");
  CURLcode rc = curl_easy_perform(c);
  // Looked at before rc, because the 0 from on_data makes curl report a mere write error, which
  // would hide the reason.
  if (t.too_big) return shell::err("the download from " + address + " is larger than allowed");
  if (rc != CURLE_OK)
    return shell::err("cannot download " + address + ": " + (error[0] ? std::string(error) : curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // curl counts an answered 404 as a successful transfer here, so the status needs its own check.
  if (status < 200 || status >= 300)
    return shell::err("the update server answered HTTP " + std::to_string(status) + " for " + address);
  // An empty body never reaches on_data, so the started event is sent from here.
  t.start();
  return std::move(t.body);
}

}  // namespace updater
