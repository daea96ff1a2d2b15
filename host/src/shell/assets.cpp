/*
 * Answers a request path from a table of compressed files. serve_asset drives the steps:
 * find_asset picks the entry, brotli_decompress unpacks it, mime_for names its type, and for HTML
 * complete_policy writes nonces into the text and the matching sources into the policy. That last
 * step has to work on the decompressed text that is sent, since a nonce counts only when page and
 * policy carry the same one. The functions keep no state of their own; fresh numbers come from the
 * caller's NonceSource.
 */
#include "shell/assets.hpp"

#include <algorithm>
#include <vector>

#include <brotli/decode.h>

namespace shell {

std::string percent_decode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end is copied as it is. "%41" gives 4 *
    // 16 + 1 = 65, the letter A, and the decoded byte is not looked at again: "%2541" becomes
    // "%41".
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex(s[i + 1]);
      int lo = hex(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// The comparison is case-sensitive, and a path with no listed ending gets the general binary type.
std::string_view mime_for(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".html")) return "text/html";
  if (ends(".css")) return "text/css";
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".ttf")) return "font/ttf";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".woff")) return "font/woff";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".ico")) return "image/x-icon";
  if (ends(".json")) return "application/json";
  if (ends(".wasm")) return "application/wasm";
  return "application/octet-stream";
}

namespace {

const AssetEntry* lookup(const AssetTable& t, std::string_view key) {
  // The binary search relies on the entries being sorted by key in plain byte order; an entry out
  // of place could be missed. lower_bound gives the first key not less than the wanted one, so
  // equality is still tested.
  auto it = std::lower_bound(t.entries.begin(), t.entries.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it != t.entries.end() && it->key == key) return &*it;
  return nullptr;
}

}  // namespace

const AssetEntry* find_asset(const AssetTable& table, std::string_view request_path, std::string* resolved_path) {
  std::string path(request_path);
  // One trailing slash goes before decoding, so "/" becomes empty and then "index.html", while a
  // slash written as "%2F" survives this step.
  if (path.ends_with('/')) path.pop_back();
  path = percent_decode(path);
  if (path.empty() || path == "/") path = "index.html";
  if (!path.starts_with('/')) path.insert(path.begin(), '/');
  // The order decides: "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and last
  // "/index.html". An unknown path therefore gets the main page, and the search fails only when
  // the table lacks that page as well.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* e = lookup(table, candidate)) {
      if (resolved_path) *resolved_path = candidate;
      return e;
    }
  }
  if (resolved_path) *resolved_path = path;
  return nullptr;
}

Result<std::string> brotli_decompress(const std::uint8_t* data, std::size_t size) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return err("brotli: out of memory");
  std::string out;
  std::vector<std::uint8_t> buf(1 << 16);
  std::size_t avail_in = size;
  const std::uint8_t* next_in = data;
  BrotliDecoderResult r;
  do {
    std::size_t avail_out = buf.size();
    std::uint8_t* next_out = buf.data();
    // All input is offered at once, so a request for more input means the data ended early. It
    // leaves the loop and is reported as corrupt, as empty input is. A full 64 KiB buffer only
    // asks for another round.
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // Released before the result is judged, so the failing path frees the decoder too.
  BrotliDecoderDestroyInstance(st);
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return err("brotli: corrupt stream");
  return out;
}

namespace {

// Directives of a policy in their order, each as (name, rest).
struct Directive {
  std::string name;
  std::string value;
};

std::vector<Directive> parse_policy(std::string_view csp) {
  std::vector<Directive> out;
  std::size_t start = 0;
  // start ends one past the size, which stops the loop even for an empty policy. "default-src
  // 'self'; ; sandbox" gives two directives, the second with an empty value.
  while (start <= csp.size()) {
    std::size_t end = csp.find(';', start);
    if (end == std::string_view::npos) end = csp.size();
    std::string_view part = csp.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) {
      std::size_t sp = part.find(' ');
      Directive d;
      d.name = std::string(part.substr(0, sp));
      if (sp != std::string_view::npos) d.value = std::string(part.substr(sp + 1));
      out.push_back(std::move(d));
    }
    start = end + 1;
  }
  return out;
}

void add_sources(std::vector<Directive>& policy, std::string_view name, const std::vector<std::string>& sources) {
  // Without sources the policy stays untouched. A directive added for nothing would replace the
  // default-src fallback for that kind of content.
  if (sources.empty()) return;
  auto it = std::find_if(policy.begin(), policy.end(), [&](const Directive& d) { return d.name == name; });
  if (it == policy.end()) {
    policy.push_back(Directive{std::string(name), "'self'"});
    // push_back may move the elements, so the iterator is taken anew.
    it = std::prev(policy.end());
  }
  for (const std::string& s : sources) {
    if (!it->value.empty()) it->value += ' ';
    it->value += s;
  }
}

std::vector<std::string> replace_nonces(std::string& html, std::string_view placeholder, const NonceSource& nonce) {
  std::vector<std::string> sources;
  std::size_t pos = 0;
  while ((pos = html.find(placeholder, pos)) != std::string::npos) {
    std::string n = std::to_string(nonce());
    html.replace(pos, placeholder.size(), n);
    // The search resumes after the inserted number, and each placeholder draws its own: for 42 the
    // text gets 42 and the list 'nonce-42'.
    pos += n.size();
    sources.push_back("'nonce-" + n + "'");
  }
  return sources;
}

}  // namespace

std::string complete_policy(const AssetTable& table, std::string_view key, std::string& html, std::string_view csp,
                            const NonceSource& nonce) {
  // Given "default-src 'self'", one style placeholder, the nonce 7 and no scripts, the result is
  // "default-src 'self'; style-src 'self' 'nonce-7'". Existing directives keep their place and new
  // ones go to the end.
  std::vector<Directive> policy = parse_policy(csp);
  add_sources(policy, "style-src", replace_nonces(html, kStyleNoncePlaceholder, nonce));

  std::vector<std::string> scripts;
  for (std::string_view h : table.script_hashes) scripts.emplace_back(h);
  for (const InlineHash& ih : table.inline_hashes)
    if (ih.key == key) scripts.emplace_back(ih.hash);
  for (std::string& n : replace_nonces(html, kScriptNoncePlaceholder, nonce)) scripts.push_back(std::move(n));
  add_sources(policy, "script-src", scripts);

  std::string out;
  for (const Directive& d : policy) {
    if (!out.empty()) out += "; ";
    out += d.name;
    if (!d.value.empty()) out += ' ' + d.value;
  }
  return out;
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path, std::string_view csp,
                                const NonceSource& nonce) {
  std::string resolved;
  const AssetEntry* e = find_asset(table, request_path, &resolved);
  if (!e) return err("asset not found: " + resolved);
  auto bytes = brotli_decompress(e->data, e->size);
  if (!bytes) return err("asset not found: " + resolved);
  ServedAsset out;
  out.key = std::string(e->key);
  // The type comes from the entry found, not from the request, so "/settings" answered by
  // "/index.html" is still text/html and gets a policy.
  out.mime = std::string(mime_for(e->key));
  out.bytes = std::move(bytes.value());
  if (out.mime == "text/html") out.csp = complete_policy(table, e->key, out.bytes, csp, nonce);
  return out;
}

}  // namespace shell
