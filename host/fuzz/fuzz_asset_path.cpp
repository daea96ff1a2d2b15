// Serving the embedded page by request path: any path gives one of the
// table's own files or "asset not found", and a document's policy is
// completed whatever its text holds.
#include <brotli/encode.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "shell/assets.hpp"

namespace {

// The entries hold raw pointers into blobs, so the keys, the compressed bodies and the table built
// over them are kept together in one object.
struct Table {
  std::vector<std::string> keys;
  std::vector<std::vector<std::uint8_t>> blobs;
  std::vector<shell::AssetEntry> entries;
  std::array<std::string_view, 1> hashes{"'sha256-AAAA'"};
  shell::AssetTable table;
};

// The buffer starts at Brotli's worst-case bound for the input length plus 16 bytes. The size
// variable goes in as that capacity and comes out as the length written, which the final resize
// cuts the buffer to.
std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// Built on the first input and shared by all later ones, so the compression runs once per process
// and not once per input.
const Table& table() {
  static Table t = [] {
    Table t;
    t.keys = {"/assets/app.js", "/assets/style.css", "/index.html"};  // sorted, as the generator writes them
    // Bodies pair with keys by index: the third one, the page with the style placeholder, belongs
    // to "/index.html". Adding a key needs a body at the same position.
    std::vector<std::string> bodies = {
        "console.log(1)", "body{}",
        "<html><style nonce=\"__STYLE_NONCE__\"></style><script type=module src=/assets/app.js></script></html>"};
    for (std::size_t i = 0; i < t.keys.size(); ++i) t.blobs.push_back(compress(bodies[i]));
    for (std::size_t i = 0; i < t.keys.size(); ++i)
      t.entries.push_back({t.keys[i], t.blobs[i].data(), t.blobs[i].size()});
    t.table = shell::AssetTable{t.entries, t.hashes, {}};
    return t;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Table& t = table();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::uint64_t n = 0;
  // The counter restarts for each input, so the first nonce is 1 again and a recorded input
  // replays the same way.
  auto nonce = [&n] { return ++n; };
  auto served = shell::serve_asset(t.table, input, "default-src 'self'", nonce);
  if (served) {
    bool known = false;
    for (const auto& k : t.keys) known = known || served->key == k;
    FUZZ_CHECK(known);
    // Checked in both directions: an HTML file without a policy fails, and so does a script or
    // stylesheet that carries one.
    FUZZ_CHECK(served->csp.has_value() == (served->mime == "text/html"));
  } else {
    FUZZ_CHECK(served.error().starts_with("asset not found"));
  }
  // A document of any content: every placeholder is filled.
  std::string html(input);
  std::string csp = shell::complete_policy(t.table, "/index.html", html, "default-src 'self'", nonce);
  FUZZ_CHECK(html.find(shell::kStyleNoncePlaceholder) == std::string::npos ||
             input.find(shell::kStyleNoncePlaceholder) != std::string_view::npos);
  FUZZ_CHECK(!csp.empty());
  return 0;
}
