// The embedded page: a compile-time table of Brotli-compressed files keyed by
// path, and the serving rules (fallbacks, media types, the completed policy).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/<name>"
  const std::uint8_t* data;
  std::size_t size;
};

struct InlineHash {
  std::string_view key;   // document the inline script belongs to
  std::string_view hash;  // "'sha256-…'"
};

struct AssetTable {
  std::span<const AssetEntry> entries;  // sorted by key
  std::span<const std::string_view> script_hashes;
  std::span<const InlineHash> inline_hashes;
};

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string mime;
  std::optional<std::string> csp;  // set for HTML documents
};

// The page's IPC client, built beside the page; injected, never served to a document.
inline constexpr std::string_view kIpcClientAsset = "/ipc-client.js";

inline constexpr std::string_view kStyleNoncePlaceholder = "__STYLE_NONCE__";
inline constexpr std::string_view kScriptNoncePlaceholder = "__SCRIPT_NONCE__";

using NonceSource = std::function<std::uint64_t()>;

// Decodes percent-escapes; a malformed escape is kept as it stands.
std::string percent_decode(std::string_view s);

std::string_view mime_for(std::string_view path);

// Finds the entry for a request path with the single-page fallbacks.
const AssetEntry* find_asset(const AssetTable& table, std::string_view request_path, std::string* resolved_path);

Result<std::string> brotli_decompress(const std::uint8_t* data, std::size_t size);

// Serves a request path; the policy of HTML documents gets fresh nonces.
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path, std::string_view csp,
                                const NonceSource& nonce);

// Fills the nonce placeholders of `html` and completes `csp` for it.
std::string complete_policy(const AssetTable& table, std::string_view key, std::string& html, std::string_view csp,
                            const NonceSource& nonce);

// The table compiled into the executable.
const AssetTable& embedded_assets();

}  // namespace shell
