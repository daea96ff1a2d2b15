// The updater's checks with real minisign signatures: key pairs are made by
// the minisign program in a temporary folder for each test.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include <sodium.h>

#include "components/updater/install_executable.hpp"
#include "components/updater/manifest.hpp"
#include "components/updater/minisign.hpp"
#include "components/updater/semver.hpp"
#include "components/updater/update_check.hpp"
#include "sql_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using namespace updater;

// Standard base64 with padding, the form in which the settings and manifests of these tests carry
// keys and signatures.
std::string b64(const std::string& bytes) {
  // The length sodium reports includes a closing NUL: three bytes need four characters and report
  // 5. The resize below cuts that NUL off, or it would end up inside the string.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A failed assertion returns from this helper only, so the caller goes on; the command is printed
// because its own output is thrown away.
void run(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

// A minisign key pair in a folder of its own.
struct KeyPair {
  TempDir dir;
  // -W makes a key without a password, so neither this command nor the later signing stops at a
  // prompt.
  KeyPair() { run("minisign -G -W -p " + (dir.path() / "k.pub").string() + " -s " + (dir.path() / "k.key").string()); }
  // The configured form of the public key: base64 of the whole file.
  std::string public_key() const { return b64(read_file(dir.path() / "k.pub")); }
  // The signature file of `content` with the trusted comment; legacy = not prehashed.
  std::string sign(const std::string& content, const std::string& trusted, bool legacy = false) const {
    // Fixed file names: each call overwrites the payload and signature of the one before, which is
    // harmless because the signature's text is returned and not its path.
    fs::path file = dir.path() / "payload";
    write_file(file, content);
    fs::path sig = dir.path() / "payload.minisig";
    // The trusted comment stands between single quotes on a shell line, so it must not contain a
    // single quote itself.
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + (dir.path() / "k.key").string() + " -m " +
        file.string() + " -x " + sig.string() + " -t '" + trusted + "'");
    return read_file(sig);
  }
};

// The running test program's ELF header: a package made for this machine.
std::string own_header() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  // 64 bytes is the full length of a 64-bit ELF header; the program headers are not part of it.
  std::string head(64, '\0');
  in.read(head.data(), 64);
  EXPECT_EQ(in.gcount(), 64);
  return head;
}

// Writes the low `n` bytes of `v` at offset `at`, lowest byte first: put_le(b, 54, 56, 2) stores
// 0x38 and 0x00. The string must already reach to at + n, as nothing here grows it, and `n` may be
// at most 8, the width of `v`.
void put_le(std::string& b, std::size_t at, std::uint64_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The smallest program check_package takes: this machine's header with one
// program header after it, a segment that spans the file, then `tag`.
std::string package_bytes(const std::string& tag) {
  // 64 bytes of header, 56 zeroed bytes for one program header, then the tag: with "new" the
  // package is 123 bytes long. The header copied from the test program still describes that
  // program's own layout, so the fields below are rewritten to fit this short file.
  std::string b = own_header() + std::string(56, '\0') + tag;
  // The program header starts right behind the ELF header, at byte 64.
  put_le(b, 32, 64, 8);  // e_phoff
  put_le(b, 40, 0, 8);   // e_shoff: no section headers
  put_le(b, 54, 56, 2);  // e_phentsize
  put_le(b, 56, 1, 2);   // e_phnum
  // One four-byte zero covers two neighbouring two-byte fields, at 60 and at 62.
  put_le(b, 60, 0, 4);   // e_shnum, e_shstrndx
  put_le(b, 64, 1, 4);   // PT_LOAD
  // The segment's offset in the file, 0: it begins with the ELF header itself.
  put_le(b, 64 + 8, 0, 8);
  // The segment's size in the file. It equals the package length, 123 for "new", so the segment
  // ends exactly where the file does.
  put_le(b, 64 + 32, b.size(), 8);
  return b;
}

TEST(UpdaterVersion, OrdersBySemanticVersionPrecedence) {
  // Each pair holds one rule: a shorter pre-release sorts before its extension, numbers sort
  // before words, beta.2 comes before beta.11 because numeric parts compare as numbers, and a
  // pre-release comes before its release.
  const std::vector<std::pair<std::string, std::string>> ascending = {
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0", "1.0.1"},
      {"1.0.1", "1.1.0"},
      {"1.9.0", "1.10.0"},
      {"1.10.0", "2.0.0"},
  };
  for (const auto& [lo, hi] : ascending) {
    auto a = parse_version(lo), b = parse_version(hi);
    ASSERT_TRUE(a && b) << lo << " " << hi;
    // Compared in both directions, so a comparison that gives the same sign whatever the order of
    // its arguments cannot pass.
    EXPECT_LT(compare_versions(*a, *b), 0) << lo << " < " << hi;
    EXPECT_GT(compare_versions(*b, *a), 0) << hi << " > " << lo;
  }
  // A leading "v" is accepted, and build metadata after "+" has no say in precedence.
  EXPECT_EQ(compare_versions(*parse_version("v1.0.1+build.7"), *parse_version("1.0.1")), 0);
  // Too few or too many numbers, leading zeros in the core or in a numeric pre-release part, empty
  // pre-release parts and letters in the core must all be refused.
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.x.0", "1.0.0-a..b"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(UpdaterManifest, PicksThisPlatformAndNamesWhatIsMissing) {
  // The Windows entry comes first on purpose of the check: taking the first platform instead of
  // the matching one would give the wrong address and signature.
  auto r = parse_manifest(R"({"version":"1.2.0","notes":"N","pub_date":"2026-01-01T00:00:00Z",
    "platforms":{"windows-x86_64":{"url":"https://x/w.exe","signature":"W"},
                 "linux-x86_64":{"url":"https://x/trelvik","signature":"L"}}})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->version, "1.2.0");
  EXPECT_EQ(r->url, "https://x/trelvik");
  EXPECT_EQ(r->signature, "L");
  EXPECT_EQ(r->notes, "N");

  // The flat form has no "platforms": address and signature sit at the top level, "name" stands in
  // for "version", and missing notes become an empty string.
  auto top = parse_manifest(R"({"name":"1.3.0","url":"https://x/t","signature":"S"})");
  ASSERT_TRUE(top) << top.error();
  EXPECT_EQ(top->version, "1.3.0");
  EXPECT_EQ(top->notes, "");

  // Each text lacks or spoils one thing, and the error has to name it. The message is searched for
  // a fragment, so the wording around it is free to change.
  const std::map<std::string, std::string> refused = {
      {"[1]", "not a JSON object"},
      {R"({"url":"https://x","signature":"S"})", "no version"},
      {R"({"version":"soon","url":"https://x","signature":"S"})", "not a semantic version"},
      {R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"https://x","signature":"S"}}})",
       "no package for linux-x86_64"},
      {R"({"version":"1.2.0","platforms":{"linux-x86_64":{"signature":"S"}}})", "no package address"},
      {R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"https://x"}}})", "no signature"},
  };
  for (const auto& [text, message] : refused) {
    auto bad = parse_manifest(text);
    ASSERT_FALSE(bad) << text;
    EXPECT_NE(bad.error().find(message), std::string::npos) << bad.error();
  }
  // The query and the fragment are not part of the name; only the last path segment is kept.
  EXPECT_EQ(package_file_name("https://h/d/trelvik-2.0.0?x=1#f"), "trelvik-2.0.0");
}

TEST(UpdaterSignature, VerifiesPrehashedAndLegacySignaturesAndTheTrustedComment) {
  KeyPair keys;
  auto key = parse_public_key_file_base64(keys.public_key());
  ASSERT_TRUE(key) << key.error();
  const std::string data = "package bytes\n";
  // The same key and data go through both signature forms, which must differ only in the
  // `prehashed` flag and not in what verify answers.
  for (bool legacy : {false, true}) {
    auto sig = parse_signature(keys.sign(data, "version:2.0.0 file:pkg", legacy));
    ASSERT_TRUE(sig) << sig.error();
    EXPECT_EQ(sig->prehashed, !legacy);
    // On success verify answers the trusted comment, so a caller gets that text only after it has
    // been checked.
    auto comment = verify(*key, *sig, data);
    ASSERT_TRUE(comment) << comment.error();
    EXPECT_EQ(*comment, "version:2.0.0 file:pkg");

    std::string flipped = data;
    // Changes one bit of the fourth byte, turning the "k" of "package" into "j"; the length stays
    // the same.
    flipped[3] ^= 0x01;
    auto bad = verify(*key, *sig, flipped);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "the package's signature does not match");

    // A trusted comment changed after signing: the first signature still matches, the second does not.
    Signature edited = *sig;
    // A minisign file has a second signature over the first one and the trusted comment. The data
    // is untouched here, so only that second check can refuse, and it has an error text of its
    // own.
    edited.trusted_comment = "version:9.9.9 file:pkg";
    auto replay = verify(*key, edited, data);
    ASSERT_FALSE(replay);
    EXPECT_EQ(replay.error(), "the signature's trusted comment does not match");
  }
}

TEST(UpdaterSignature, RefusesAnotherKeyAndMalformedFiles) {
  KeyPair ours, theirs;
  auto key = parse_public_key_file_base64(ours.public_key());
  ASSERT_TRUE(key);
  auto sig = parse_signature(theirs.sign("x", "version:1 file:f"));
  ASSERT_TRUE(sig);
  // The signature is well formed and fits its data; it is refused only because it was made with
  // the other pair, and the error must say so rather than report damage.
  auto r = verify(*key, *sig, "x");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("signed with another key"), std::string::npos) << r.error();

  EXPECT_FALSE(parse_public_key_file_base64("not base64!"));
  EXPECT_FALSE(parse_public_key("untrusted comment: x\nAAAA"));
  EXPECT_FALSE(parse_signature("untrusted comment: x\nAAAA\n"));
  std::string good = ours.sign("x", "version:1 file:f");
  EXPECT_TRUE(parse_signature_base64(b64(good)));
  // rfind is needed because "untrusted comment:" contains the same words; the last match is the
  // real trusted line. The cut leaves the first two lines of the file, and a signature without its
  // trusted comment must not parse.
  EXPECT_FALSE(parse_signature(good.substr(0, good.rfind("trusted comment:"))));
}

TEST(UpdaterSignature, TrustedCommentMustNameVersionAndFile) {
  struct Case {
    const char* comment;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{
           {"version:2.0.0 file:trelvik", true},
           {"timestamp:1700000000\tfile:trelvik\tversion:2.0.0", true},
           {"version:1.5.0 file:trelvik", false},
           {"version:2.0.0 file:other", false},
           {"file:trelvik", false},
           {"version:2.0.0", false},
           {"version:2.0.0.1 file:trelvik", false},
       })
    EXPECT_EQ(bool(check_trusted_comment(c.comment, "2.0.0", "trelvik")), c.ok) << c.comment;
}

// A fake server: bodies by address, and the addresses asked for.
struct FakeServer {
  // A address that is not in this map answers "HTTP 404".
  std::map<std::string, std::string> bodies;
  std::vector<std::string> asked;
  Fetcher fetcher() {
    // The fetcher keeps a pointer to this server, so the server must outlive it. The address is
    // noted before the lookup, so `asked` also counts requests that fail.
    return [this](std::string_view url, const FetchEvents& events) -> shell::Result<std::string> {
      asked.emplace_back(url);
      auto it = bodies.find(std::string(url));
      if (it == bodies.end()) return shell::err("HTTP 404");
      // Either event may be unset, as in the tests that pass {}. The body is reported as one chunk
      // of its full size.
      if (events.started) events.started(it->second.size());
      if (events.chunk) events.chunk(it->second.size());
      return it->second;
    };
  }
};

// A correctly signed 2.0.0 offered to an installed 1.0.1, already placed on the fake server. Tests
// pass another comment or other bytes to get a package that is signed properly but wrong in that
// one respect.
struct Release2 {
  KeyPair keys;
  FakeServer server;
  UpdaterSettings settings;
  Release release;
  Release2(const std::string& comment = "version:2.0.0 file:trelvik-2.0.0",
           const std::string& bytes = package_bytes("new")) {
    settings.endpoint = "https://u/download/latest.json";
    settings.public_key = keys.public_key();
    settings.current_version = "1.0.1";
    release.version = "2.0.0";
    release.url = "https://u/download/trelvik-2.0.0";
    // The signature covers exactly the bytes served below, so a test that wants a mismatch changes
    // the server's body after construction.
    release.signature = b64(keys.sign(bytes, comment));
    server.bodies[release.url] = bytes;
  }
};

TEST(UpdaterDownload, AnswersVerifiedBytesOnly) {
  {
    Release2 r;
    auto bytes = download_package(r.settings, r.release, r.server.fetcher(), {});
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, package_bytes("new"));
  }
  {
    // An older signed release offered under a newer version: its trusted comment gives it away.
    Release2 r("version:1.5.0 file:trelvik-2.0.0");
    auto bytes = download_package(r.settings, r.release, r.server.fetcher(), {});
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().find("does not name version 2.0.0"), std::string::npos) << bytes.error();
  }
  {
    Release2 r;
    // Turns the closing "w" of the tag into "W", after signing. The ELF structure stays intact, so
    // the refusal has to come from the signature.
    r.server.bodies[r.release.url].back() ^= 0x20;
    auto bytes = download_package(r.settings, r.release, r.server.fetcher(), {});
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "the package's signature does not match");
  }
  {
    // The signature and the comment are in order, so only the look at the content can refuse this.
    // The script is 81 bytes long, more than an ELF header, so it is not turned down merely for
    // being short.
    Release2 r("version:2.0.0 file:trelvik-2.0.0",
               "#!/bin/sh\necho not an executable of ours\n" + std::string(40, ' '));
    auto bytes = download_package(r.settings, r.release, r.server.fetcher(), {});
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "the package is not an executable for this system");
  }
  {
    Release2 r;
    r.release.url = "http://u/download/trelvik-2.0.0";
    auto bytes = download_package(r.settings, r.release, r.server.fetcher(), {});
    ASSERT_FALSE(bytes);
    // An address without HTTPS is refused before the fetcher is called, not after the bytes have
    // arrived.
    EXPECT_TRUE(r.server.asked.empty());
  }
}

// A signed package for another processor would install and then never start.
TEST(UpdaterDownload, RefusesAPackageForAnotherMachine) {
  const std::string own = package_bytes("new");
  // Overwrites raw bytes in a copy of the good package without changing its length, so every other
  // offset still holds. Values that contain a NUL need a string_view with an explicit length, or
  // they would end at it.
  auto with = [&](std::size_t at, std::string_view bytes) {
    std::string h = own;
    h.replace(at, bytes.size(), bytes);
    return h;
  };
  // The same for a number of `n` bytes, stored lowest byte first.
  auto number = [&](std::size_t at, std::uint64_t v, std::size_t n) {
    std::string h = own;
    put_le(h, at, v, n);
    return h;
  };
  const std::string other = "the package is an executable for another processor or system, not for this one";
  const std::string damaged = "the package is damaged or cut short: its program headers lie outside it";
  const std::string not_program =
      "the package is not a program: an ELF file of another kind (an object file or a core dump)";
  // With the 123-byte package, headers at 123 - 20 = 103 would end at 159, past the file, and a
  // segment of 124 bytes is one too long. The huge offset is 2^64 - 9: adding the 56-byte header
  // wraps round to 47, so a check that only adds and compares would accept it.
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // empty: taken
  } cases[] = {
      {"this machine", own, ""},
      {"the real program", read_file("/proc/self/exe"), ""},
      {"an executable (ET_EXEC)", number(16, 2, 2), ""},
      {"aarch64 (e_machine 0xB7)", with(18, std::string_view("\xB7\0", 2)), other},
      {"i386 (e_machine 3)", with(18, std::string_view("\x03\0", 2)), other},
      {"32-bit class", with(4, "\x01"), other},
      {"big-endian", with(5, "\x02"), other},
      {"another OS ABI (FreeBSD)", with(7, "\x09"), other},
      {"the header alone", own_header(), damaged},
      {"an object file (ET_REL)", number(16, 1, 2), not_program},
      {"a core dump (ET_CORE)", number(16, 4, 2), not_program},
      {"program headers past the end", number(32, own.size() - 20, 8), damaged},
      {"program headers at a huge offset", number(32, ~std::uint64_t{0} - 8, 8), damaged},
      {"a segment past the end", number(64 + 32, own.size() + 1, 8), damaged},
      {"no program headers", number(56, 0, 2), damaged},
      {"a wrong program header size", number(54, 32, 2), damaged},
      {"cut inside the header", own.substr(0, 40), "the package is not an executable for this system"},
      {"ELF version 0", with(6, std::string_view("\0", 1)), "the package is not an executable for this system"},
  };
  for (const Case& c : cases) {
    auto checked = check_package(c.bytes);
    if (c.error.empty()) {
      EXPECT_TRUE(checked) << c.what << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked) << c.what;
      EXPECT_EQ(checked.error(), c.error) << c.what;
    }
  }
  // A download is checked the same way before anything uses it.
  for (const Case* c : {&cases[0], &cases[3], &cases[9]}) {
    Release2 r("version:2.0.0 file:trelvik-2.0.0", c->bytes);
    auto bytes = download_package(r.settings, r.release, r.server.fetcher(), {});
    EXPECT_EQ(bool(bytes), c->error.empty()) << c->what;
    if (!bytes) { EXPECT_EQ(bytes.error(), c->error) << c->what; }
  }
}

TEST(UpdaterCheck, ReportsOnlyANewerReleaseOverHttps) {
  FakeServer server;
  UpdaterSettings s;
  s.endpoint = "https://u/download/latest.json";
  s.current_version = "1.0.1";
  // Only the version varies; it is placed between the quotes that close and reopen the two raw
  // strings.
  auto manifest = [](const std::string& v) {
    return R"({"version":")" + v + R"(","platforms":{"linux-x86_64":{"url":"https://u/p","signature":"S"}}})";
  };
  for (const auto& [version, newer] : std::vector<std::pair<std::string, bool>>{
           {"1.0.1", false}, {"1.0.0", false}, {"1.0.1-rc.1", false}, {"1.0.2", true}, {"2.0.0-beta", true}}) {
    server.bodies[s.endpoint] = manifest(version);
    auto r = find_update(s, server.fetcher());
    ASSERT_TRUE(r) << r.error();
    // An older or equal version is a success with no release in it, not an error. 1.0.1-rc.1
    // counts as older than the installed 1.0.1, while 2.0.0-beta counts as newer.
    EXPECT_EQ(r->has_value(), newer) << version;
  }
  // Forgets the requests of the loop above, so the empty list at the end proves that the plain
  // HTTP address was never asked.
  server.asked.clear();
  s.endpoint = "http://u/download/latest.json";
  auto plain = find_update(s, server.fetcher());
  ASSERT_FALSE(plain);
  EXPECT_NE(plain.error().find("not HTTPS"), std::string::npos);
  EXPECT_TRUE(server.asked.empty());
}

TEST(UpdaterInstall, ReplacesTheExecutableWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  fs::path exe = dir.path() / "trelvik";
  write_file(exe, "old program");
  ::chmod(exe.c_str(), 0755);
  ASSERT_TRUE(replace_executable(exe, package_bytes("new")));
  EXPECT_EQ(read_file(exe), package_bytes("new"));
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  // The new program takes over the mode of the old one; without the execute bits it could not be
  // started.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // The folder lists the program and nothing else, so any helper file written during the
  // replacement must be gone by then.
  EXPECT_EQ(names, std::vector<std::string>{"trelvik"});

  auto missing = replace_executable(dir.path() / "gone" / "trelvik", "x");
  ASSERT_FALSE(missing);
  // A missing folder is an error and must not be created along the way.
  EXPECT_FALSE(fs::exists(dir.path() / "gone"));
}

// Makes a file or folder one this process may not write, for as long as it
// lives. Permission bits do not bind root, so as root it is made immutable,
// which the kernel refuses every write to; a file system without that flag
// cannot give root such a path, and the test is skipped.
class Unwritable {
 public:
  explicit Unwritable(const fs::path& p) : path_(p) {
    if (::geteuid() != 0) {
      struct stat st {};
      ::stat(p.c_str(), &st);
      // Keeps all the mode bits, including the special ones above 0777, so the destructor can put
      // back exactly what was there.
      mode_ = st.st_mode & 07777;
      // Drops the write bits for everybody and leaves the rest: 0755 becomes 0555, so a folder can
      // still be entered and listed.
      made_ = ::chmod(p.c_str(), mode_ & ~0222) == 0;
      return;
    }
    // Read-only is enough, because the flags are read and set by ioctl on the descriptor; it also
    // works for a folder.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      // The flags are read first and one is added, so any others on the path survive.
      flags |= FS_IMMUTABLE_FL;
      made_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  ~Unwritable() {
    // When the lock did not take there is nothing to undo, and the path is left alone.
    if (!made_) return;
    if (::geteuid() != 0) {
      ::chmod(path_.c_str(), mode_);
      return;
    }
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      // An immutable file or folder cannot be deleted even by root, so the flag has to go before
      // the temporary folder can be cleaned up.
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  bool made() const { return made_; }

 private:
  fs::path path_;
  mode_t mode_ = 0;
  bool made_ = false;
};

TEST(UpdaterInstall, AnExecutableThatCannotBeReplacedIsNamedBeforeAnyDownload) {
  struct Case {
    const char* what;
    bool folder_locked, file_locked;
    const char* names;  // in the error, or nullptr when the install may go ahead
  } cases[] = {
      {"writable", false, false, nullptr},
      {"folder not writable", true, false, "no permission to write to the folder "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The program sits in a subfolder, so locking its parent leaves the temporary folder itself
    // writable.
    fs::path exe = dir.path() / "bin" / "trelvik";
    write_file(exe, "old program");
    // Declared after `dir` and so destroyed before it: the paths are writable again by the time
    // the temporary folder is removed.
    std::optional<Unwritable> folder, file;
    if (c.folder_locked) folder.emplace(exe.parent_path());
    if (c.file_locked) file.emplace(exe);
    if ((folder && !folder->made()) || (file && !file->made()))
      GTEST_SKIP() << "this file system cannot make a path unwritable for this user";
    auto checked = check_replaceable(exe);
    if (!c.names) {
      EXPECT_TRUE(checked) << c.what << ": " << checked.error();
      continue;
    }
    ASSERT_FALSE(checked) << c.what;
    const std::string named = c.folder_locked ? exe.parent_path().string() : exe.string();
    // Compared whole, path included, since the message has to tell the user which place is the
    // obstacle.
    EXPECT_EQ(checked.error(), "cannot install the update: " + std::string(c.names) + named) << c.what;
    if (c.folder_locked) {
      // The check tells the truth: the replacement itself fails too.
      EXPECT_FALSE(replace_executable(exe, package_bytes("new")));
      // A failed replacement must leave the old program complete and in place.
      EXPECT_EQ(read_file(exe), "old program");
    }
  }
  {
    // The install renames in the folder: a program kept read-only in a
    // folder of the user's own updates all the same.
    TempDir dir;
    fs::path exe = dir.path() / "bin" / "trelvik";
    write_file(exe, "old program");
    // 0555 takes the write bits from the program only; its folder stays writable, which is all
    // that a rename needs.
    ASSERT_EQ(::chmod(exe.c_str(), 0555), 0);
    auto checked = check_replaceable(exe);
    EXPECT_TRUE(checked) << checked.error();
    ASSERT_TRUE(replace_executable(exe, package_bytes("new")));
    EXPECT_EQ(read_file(exe), package_bytes("new"));
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    // The read-only mode carries over to the new program as well, compared over all the mode bits.
    EXPECT_EQ(st.st_mode & 07777, 0555u);
  }
  // A folder that is not there is no place to install into either.
  TempDir dir;
  // The error for a missing folder is worded differently from the one for a folder without
  // permission, so the two causes can be told apart.
  auto missing = check_replaceable(dir.path() / "gone" / "trelvik");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("cannot install the update: cannot write to the folder "), std::string::npos)
      << missing.error();
}

}  // namespace
