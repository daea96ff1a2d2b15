// HTTPS downloads with libcurl: the server's certificate is checked, plain
// HTTP (also after a redirect) is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace updater {

struct FetchOptions {
  std::string ca_file;  // "" for the system's certificate authorities
  long connect_timeout_s = 20;
  std::size_t max_bytes = 512u * 1024 * 1024;
};

struct FetchEvents {
  // Once, before the first chunk: the announced length, if any.
  std::function<void(std::optional<std::uint64_t>)> started;
  std::function<void(std::size_t)> chunk;
};

shell::Status require_https(std::string_view url);

// The body of a successful (2xx) answer.
shell::Result<std::string> fetch(std::string_view url, const FetchOptions& options, const FetchEvents& events = {});

}  // namespace updater
