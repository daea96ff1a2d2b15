// The file component on real files in a temporary folder: what the scope
// lets through, the three commands' bodies and the texts of refused calls.
#include "components/fs/fs_component.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <future>
#include <optional>

#include "sql_test_support.hpp"

namespace {

namespace fsys = std::filesystem;
using shell::json;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

struct Call {
  std::string command;
  shell::Payload payload;
  std::map<std::string, std::string> headers;
};

testing_support::Answer run(shell::Component& c, Call in) {
  auto promise = std::make_shared<std::promise<testing_support::Answer>>();
  auto future = promise->get_future();
  shell::Invocation call{in.command, std::move(in.payload), "main", std::move(in.headers),
                         std::make_shared<shell::Responder>([promise](bool ok, json v) {
                           promise->set_value({ok, std::move(v), std::this_thread::get_id()});
                         })};
  c.handle(std::move(call));
  return testing_support::wait(future);
}

TEST(FileScope, AllowsOnlyPickedPaths) {
  TempDir dir;
  fsys::path picked = dir.path() / "picked.json";
  write_file(picked, "{}");
  write_file(dir.path() / "other.json", "{}");
  fsys::create_directories(dir.path() / "tree" / "a");
  fsys::create_directory(dir.path() / "sub");
  fsys::create_directory_symlink(dir.path(), dir.path() / "alias");
  fs_access::FileScope scope;
  scope.allow(picked);
  scope.allow(dir.path() / "tree", /*recursive=*/true);
  scope.allow("relative.json");  // never a scope entry
  struct Case {
    fsys::path p;
    bool allowed;
  } cases[] = {
      {picked, true},
      {dir.path() / "./sub/../picked.json", true},       // the same file, written otherwise
      {dir.path() / "./missing/../picked.json", false},  // the disk cannot go through a missing folder
      {dir.path() / "alias" / "picked.json", true},      // reached through a link to its folder
      {dir.path() / "other.json", false},
      {dir.path() / "picked.json.bak", false},
      {dir.path(), false},
      {dir.path() / "tree" / "a" / "b.txt", true},
      {dir.path() / "tree" / "a" / "new" / "b.txt", false},  // in a folder that does not exist
      {dir.path() / "tree" / ".." / "other.json", false},
      {dir.path() / "treehouse.txt", false},  // a name that only begins like the folder
      {"relative.json", false},
      {"picked.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope.allows(c.p), c.allowed) << c.p;
}

// A link inside a picked folder leads wherever it points: only what it
// resolves to counts, and a write never follows a link at its last step.
TEST(FileScope, LinksCountByWhatTheyResolveTo) {
  TempDir dir;
  fsys::path docs = dir.path() / "Docs", home = dir.path() / "home";
  fsys::create_directories(docs / "sub");
  fsys::create_directories(home);
  write_file(docs / "sub" / "notes.txt", "inside");
  write_file(home / ".profile", "original");
  fsys::create_directory_symlink(home, docs / "home-link");
  fsys::create_symlink(home / ".profile", docs / "profile-link");
  fsys::create_directory_symlink(docs / "sub", docs / "inner-link");
  fsys::create_symlink(docs / "sub" / "notes.txt", docs / "notes-link");
  fsys::create_symlink(docs / "sub" / "gone.txt", docs / "dangling");
  fs_access::FileScope scope;
  scope.allow(docs, /*recursive=*/true);
  using fs_access::Access;
  struct Case {
    fsys::path p;
    Access access;
    std::optional<fsys::path> real;
  } cases[] = {
      {docs / "sub" / "notes.txt", Access::read, docs / "sub" / "notes.txt"},
      {docs / "inner-link" / "notes.txt", Access::read, docs / "sub" / "notes.txt"},
      {docs / "notes-link", Access::read, docs / "sub" / "notes.txt"},
      {docs / "inner-link" / "new.txt", Access::write, docs / "sub" / "new.txt"},
      {docs / "notes-link", Access::write, docs / "notes-link"},  // the link itself, which the write refuses
      {docs / "dangling", Access::read, docs / "dangling"},       // opened without following: nothing is read
      {docs / "home-link" / ".profile", Access::read, std::nullopt},
      {docs / "home-link" / ".profile", Access::write, std::nullopt},
      {docs / "home-link" / "new-file", Access::write, std::nullopt},
      {docs / "profile-link", Access::read, std::nullopt},
      {docs / "inner-link" / ".." / ".." / "home" / ".profile", Access::read, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope.resolve(c.p, c.access), c.real) << c.p << (c.access == Access::read ? " read" : " write");
  }
}

TEST(FsComponent, ReadsAndWritesPickedFiles) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path bin = dir.path() / "data.bin", text = dir.path() / "ю нікод.txt", out = dir.path() / "out.json";
  write_file(bin, std::string("\x00\x01\xff\x7f", 4));
  write_file(text,
             "\xEF\xBB\xBF"
             "привет\n\xff end");  // a byte-order mark and one bad byte
  for (const auto& p : {bin, text, out}) scope->allow(p);

  auto bytes = run(fs, {"read_file", shell::Payload::of({{"path", bin.string()}})});
  ASSERT_TRUE(bytes.ok) << bytes.value;
  ASSERT_TRUE(bytes.value.is_binary()) << bytes.value.type_name();
  EXPECT_EQ(bytes.value.get_binary(), (json::binary_t::container_type{0, 1, 255, 127}));
  EXPECT_NE(bytes.thread, std::this_thread::get_id());  // read off the calling thread
  // Read to its end, not to the size it had: an empty file, and one whose
  // size says 0 while it holds more.
  fsys::path empty = dir.path() / "empty", grows = "/proc/self/cmdline";
  write_file(empty, "");
  scope->allow(empty);
  scope->allow(grows);
  auto none = run(fs, {"read_file", shell::Payload::of({{"path", empty.string()}})});
  ASSERT_TRUE(none.ok) << none.value;
  EXPECT_TRUE(none.value.get_binary().empty());
  auto more = run(fs, {"read_file", shell::Payload::of({{"path", grows.string()}})});
  ASSERT_TRUE(more.ok) << more.value;
  EXPECT_EQ(std::string(more.value.get_binary().begin(), more.value.get_binary().end()), read_file(grows));

  auto decoded = run(fs, {"read_text_file", shell::Payload::of({{"path", text.string()}})});
  ASSERT_TRUE(decoded.ok) << decoded.value;
  EXPECT_EQ(decoded.value, "привет\n\xEF\xBF\xBD end");

  // A NUL is a character of the text, valid or not around it: kept.
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {std::string("\xEF\xBB\xBF\0\xD0\xB6\0", 7), std::string("\0\xD0\xB6\0", 4)},
      {std::string("\0\xff\0\xD0", 4), std::string("\0\xEF\xBF\xBD\0\xEF\xBF\xBD", 8)},
  };
  for (const Case& c : cases) {
    write_file(text, c.bytes);
    auto read = run(fs, {"read_text_file", shell::Payload::of({{"path", text.string()}})});
    ASSERT_TRUE(read.ok) << read.value;
    EXPECT_EQ(read.value.get_ref<const std::string&>(), c.text) << c.bytes.size();
  }

  // The page's body form: the bytes, and the path percent-encoded in a header.
  std::string payload = "{\"a\": \"ё\"}\n";
  auto w1 = run(fs, {"write_text_file", shell::Payload::of_bytes(payload), {{"path", "%2F" + out.string().substr(1)}}});
  ASSERT_TRUE(w1.ok) << w1.value;
  EXPECT_EQ(read_file(out), payload);
  // And the JSON form {data}, replacing the content.
  auto w2 = run(fs, {"write_text_file", shell::Payload::of({{"data", "second"}}), {{"path", out.string()}}});
  ASSERT_TRUE(w2.ok) << w2.value;
  EXPECT_EQ(read_file(out), "second");
}

TEST(FsComponent, WritesKeepPermissionsAndNeverGoThroughALink) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path real = dir.path() / "real.txt", link = dir.path() / "link.txt";
  write_file(real, "old");
  ::chmod(real.c_str(), 0640);
  fsys::create_symlink(real, link);
  scope->allow(real);
  scope->allow(link);
  auto w = run(fs, {"write_text_file", shell::Payload::of_bytes("new"), {{"path", real.string()}}});
  ASSERT_TRUE(w.ok) << w.value;
  EXPECT_EQ(read_file(real), "new");
  struct stat st {};
  ::stat(real.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The picked link reads its file, and is never written through.
  auto r = run(fs, {"read_text_file", shell::Payload::of({{"path", link.string()}})});
  EXPECT_EQ(r.value, "new");
  auto through = run(fs, {"write_text_file", shell::Payload::of_bytes("evil"), {{"path", link.string()}}});
  EXPECT_FALSE(through.ok);
  EXPECT_EQ(through.value,
            "failed to write " + link.string() + ": it is a symbolic link, and a write does not follow links");
  EXPECT_TRUE(fsys::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

TEST(FsComponent, RefusesWithClearTexts) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path secret = dir.path() / "secret.txt", picked = dir.path() / "picked.txt";
  write_file(secret, "secret");
  scope->allow(picked);  // picked in a save dialog, not written yet
  scope->allow(dir.path() / "sub");
  fsys::create_directory(dir.path() / "sub");
  std::string s = secret.string();
  struct Case {
    const char* name;
    Call call;
    std::string error;
  } cases[] = {
      {"never picked",
       {"read_text_file", shell::Payload::of({{"path", s}})},
       "forbidden path: " + s + " (it was not picked in a file dialog)"},
      {"climbs out of a picked name",
       {"read_file", shell::Payload::of({{"path", picked.string() + "/../secret.txt"}})},
       "forbidden path: " + picked.string() + "/../secret.txt (it was not picked in a file dialog)"},
      {"relative",
       {"read_file", shell::Payload::of({{"path", "secret.txt"}})},
       "forbidden path: secret.txt (not an absolute path)"},
      {"wrong type",
       {"read_file", shell::Payload::of({{"path", 5}})},
       "invalid args `path` for command `plugin:fs|read_file`: invalid type: integer `5`, expected a string"},
      {"missing path",
       {"read_text_file", shell::Payload::of(json::object())},
       "invalid args `path` for command `plugin:fs|read_text_file`: command plugin:fs|read_text_file missing required key path"},
      {"write without path",
       {"write_text_file", shell::Payload::of_bytes("x")},
       "missing the `path` header (the percent-encoded path to write) for command plugin:fs|write_text_file"},
      {"write unpicked",
       {"write_text_file", shell::Payload::of_bytes("x"), {{"path", s}}},
       "forbidden path: " + s + " (it was not picked in a file dialog)"},
      {"bad escape",
       {"write_text_file", shell::Payload::of_bytes("x"), {{"path", "%2Fa%zz"}}},
       "the `path` header is not a valid percent-encoded path: %2Fa%zz"},
      {"JSON without data",
       {"write_text_file", shell::Payload::of(json::object()), {{"path", picked.string()}}},
       "invalid args `data` for command `plugin:fs|write_text_file`: command plugin:fs|write_text_file missing required key data"},
      {"missing picked file",
       {"read_text_file", shell::Payload::of({{"path", picked.string()}})},
       "failed to read " + picked.string() + ": No such file or directory"},
      {"a folder",
       {"read_file", shell::Payload::of({{"path", (dir.path() / "sub").string()}})},
       "failed to read " + (dir.path() / "sub").string() + ": Is a directory"},
      {"not granted", {"remove", shell::Payload::of({{"path", s}})}, "Command plugin:fs|remove not found"},
  };
  for (auto& c : cases) {
    auto a = run(fs, std::move(c.call));
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.value, c.error) << c.name;
  }
  EXPECT_EQ(read_file(secret), "secret");
  EXPECT_FALSE(fsys::exists(picked));
}

TEST(FsComponent, FailedWriteKeepsTheOldContent) {
  TempDir dir;
  fsys::path file = dir.path() / "keep.txt";
  write_file(file, "old content");
  // A write that fails half-way (the file size limit, which binds root too),
  // in a child process so the limit stays there.
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(fs_access::write_bytes(file, std::string(100000, 'n')).ok() ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read_file(file), "old content");
  std::vector<std::string> left;
  for (const auto& e : fsys::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});  // no temporary file stays behind
}

TEST(FsComponent, WritesLandInCallOrder) {
  TempDir dir;
  auto scope = std::make_shared<fs_access::FileScope>();
  fs_access::FsComponent fs(scope);
  fsys::path out = dir.path() / "order.txt";
  scope->allow(out);
  std::vector<std::future<testing_support::Answer>> answers;
  for (int i = 0; i < 50; ++i) {
    auto promise = std::make_shared<std::promise<testing_support::Answer>>();
    answers.push_back(promise->get_future());
    fs.handle({"write_text_file",
               shell::Payload::of_bytes(std::string(1000 * (50 - i), 'a' + i % 26)),
               "main",
               {{"path", out.string()}},
               std::make_shared<shell::Responder>([promise](bool ok, json v) {
                 promise->set_value({ok, v, {}});
               })});
  }
  for (auto& f : answers) ASSERT_TRUE(testing_support::wait(f).ok);
  EXPECT_EQ(read_file(out), std::string(1000, 'a' + 49 % 26));
}

TEST(FsComponent, PercentDecoding) {
  EXPECT_EQ(*fs_access::percent_decode("%2Fhome%2Fu%2F%D0%B0%20b.json"), "/home/u/а b.json");
  EXPECT_EQ(*fs_access::percent_decode("/plain/path"), "/plain/path");
  for (const char* bad : {"%", "%2", "%G0", "/a%00b"}) EXPECT_FALSE(fs_access::percent_decode(bad).ok()) << bad;
}

}  // namespace
