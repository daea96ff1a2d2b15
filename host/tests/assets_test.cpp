/*
 * Checks how a request path becomes an embedded, Brotli-compressed asset and how a document gets
 * its content security policy. A fixture compresses a few small files into a table; the tests then
 * look up paths in it, serve them, or complete a policy directly. Nonces come from a callable
 * passed in by each test, which makes the expected bytes and headers exact. Each test that needs
 * the table builds its own fixture, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <map>
#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace {

std::string pack(const std::string& s) {
  // n goes in as the room available and comes back as the compressed size, hence the resize below.
  // Without it the trailing zero bytes would count as part of the stream.
  size_t n = BrotliEncoderMaxCompressedSize(s.size()) + 16;
  std::string out(n, '\0');
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be used
  // in a function that returns a string.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                                    reinterpret_cast<const uint8_t*>(s.data()), &n,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(n);
  return out;
}

// A small table built the way the generator builds it.
struct Fixture {
  // Owns the compressed bytes that the entries are given pointers to, so it must be complete
  // before the entries are made and stay unchanged while they are used. A copied fixture would
  // have entries pointing into the original's strings.
  std::map<std::string, std::string> packed;
  std::vector<shell::AssetEntry> entries;
  // These go into the script-src of every document, while an inline hash applies only to the path
  // it is paired with. The single quotes are part of the value, as a policy needs them.
  std::vector<std::string_view> hashes{"'sha256-AAA='", "'sha256-BBB='"};
  std::vector<shell::InlineHash> inline_hashes{{"/index.html", "'sha256-INL='"}};
  shell::AssetTable table;

  Fixture() {
    packed["/assets/app-1234abcd.js"] = pack("console.log(1)");
    packed["/assets/font-aaaa0000.ttf"] = pack("TTF");
    packed["/docs/index.html"] = pack("<p>docs</p>");
    packed["/index.html"] = pack(
        "<style nonce=\"__STYLE_NONCE__\">a{}</style><style nonce=\"__STYLE_NONCE__\">b{}</style><script>x</script>");
    packed["/print.html"] = pack("<p>print</p>");
    packed["/broken.js"] = "not brotli at all";
    // A map is walked in key order, so the entries come out sorted by path.
    for (auto& [k, v] : packed) entries.push_back({k, reinterpret_cast<const uint8_t*>(v.data()), v.size()});
    table = shell::AssetTable{entries, hashes, inline_hashes};
  }
};

// Has no script-src, so serving a document has to add the whole directive; a policy that already
// has one is tested last.
const std::string kCsp =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src "
    "ipc: ipc://localhost";

// Besides exact keys, a path may match with ".html" or "/index.html" added: /print finds
// /print.html and /docs finds /docs/index.html. What still matches nothing gets /index.html, even
// a script's path.
TEST(Assets, LookupWithFallbacks) {
  Fixture f;
  struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/app-1234abcd.js", "/assets/app-1234abcd.js"},
      {"/assets/app-1234abcd.js/", "/assets/app-1234abcd.js"},   // one trailing slash dropped
      {"/assets/%61pp-1234abcd.js", "/assets/app-1234abcd.js"},  // percent-escapes decoded
      {"/print", "/print.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/week", "/index.html"},  // single-page fallback
      {"/assets/missing.js", "/index.html"},
  };
  for (const Case& c : cases) {
    const shell::AssetEntry* e = shell::find_asset(f.table, c.path, nullptr);
    ASSERT_NE(e, nullptr) << c.path;
    EXPECT_EQ(e->key, c.key) << c.path;
  }
}

TEST(Assets, NotFoundWithoutADocument) {
  // With no entries even the /index.html fallback fails, which is the way to reach this error by
  // lookup.
  shell::AssetTable empty{};
  auto r = shell::serve_asset(empty, "/x", kCsp, [] { return 1ULL; });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "asset not found: /x");
}

TEST(Assets, CorruptStreamIsNotFound) {
  Fixture f;
  // The key exists, so lookup succeeds and decompression fails; the result is an error, not the
  // /index.html fallback.
  auto r = shell::serve_asset(f.table, "/broken.js", kCsp, [] { return 1ULL; });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "asset not found: /broken.js");
}

TEST(Assets, MediaTypesByExtension) {
  EXPECT_EQ(shell::mime_for("/index.html"), "text/html");
  EXPECT_EQ(shell::mime_for("/assets/index-abc.css"), "text/css");
  EXPECT_EQ(shell::mime_for("/assets/index-abc.js"), "text/javascript");
  EXPECT_EQ(shell::mime_for("/assets/Geist-Regular-abc.ttf"), "font/ttf");
}

TEST(Assets, ScriptsAreServedWithoutPolicy) {
  Fixture f;
  auto r = shell::serve_asset(f.table, "/assets/app-1234abcd.js", kCsp, [] { return 1ULL; });
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->bytes, "console.log(1)");
  EXPECT_FALSE(r->csp.has_value());
}

TEST(Assets, DocumentPolicyGetsFreshNoncesAndTheScriptHashes) {
  Fixture f;
  // The callable increments first, so the nonces are 42 and 43, one for each placeholder in
  // document order.
  std::uint64_t next = 41;
  auto nonce = [&] { return ++next; };
  auto r = shell::serve_asset(f.table, "/", kCsp, nonce);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->bytes, "<style nonce=\"42\">a{}</style><style nonce=\"43\">b{}</style><script>x</script>");
  ASSERT_TRUE(r->csp.has_value());
  // Both nonces join the existing style-src. The new script-src goes last, with the table's hashes
  // before the document's own inline hash.
  EXPECT_EQ(*r->csp,
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline' 'nonce-42' 'nonce-43'; "
            "font-src 'self' data:; connect-src ipc: ipc://localhost; "
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-INL='");
  // The next response has new nonces.
  auto again = shell::serve_asset(f.table, "/index.html", kCsp, nonce);
  // Both paths serve the same document, so the bytes can differ only by nonce: 44 and 45 this
  // time.
  EXPECT_NE(again->bytes, r->bytes);
}

TEST(Assets, InlineHashesBelongToTheirDocument) {
  Fixture f;
  auto r = shell::serve_asset(f.table, "/print", kCsp, [] { return 7ULL; });
  ASSERT_TRUE(r.ok());
  // The inline hash is paired with /index.html and must not allow that script on another page.
  EXPECT_EQ(r->csp->find("'sha256-INL='"), std::string::npos);
  EXPECT_NE(r->csp->find("script-src 'self' 'sha256-AAA=' 'sha256-BBB='"), std::string::npos);
}

TEST(Assets, ExistingScriptSrcIsExtended) {
  Fixture f;
  std::string html = "<p></p>";
  // The hashes are appended after blob: in the directive already there, with no second script-src
  // and no repeated 'self'.
  std::string csp = shell::complete_policy(f.table, "/x.html", html,
                                           "default-src 'self'; script-src 'self' blob:", [] { return 1ULL; });
  EXPECT_EQ(csp, "default-src 'self'; script-src 'self' blob: 'sha256-AAA=' 'sha256-BBB='");
}

}  // namespace
