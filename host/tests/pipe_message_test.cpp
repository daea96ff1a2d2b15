// The extension's long-text path as the host reads it: sealed memory files
// checked before they are mapped, the message dictionary read as the script
// message path reads a page object, and the folder the extension is loaded
// from refused when anyone else could change it.
#include "shell/ipc_message.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gunixfdlist.h>

#include "config/app_config.hpp"
#include "shell/extension_dir.hpp"
#include "shell/sealed_text.hpp"
#include "shell/utf8_json.hpp"
#include "sql_test_support.hpp"

namespace {

using shell::IpcText;
using shell::PipeMessage;
using shell::SealedText;
using shell::SealedWriter;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kFileName = "sealed-test";
// The application's names for the extension's library and installed folder.
const std::string kLibrary(config::kPipeLibrary);
const std::string kInstalled(config::kPipeInstalledFolder);

int sealed(std::string_view text) {
  SealedWriter w(kFileName);
  EXPECT_TRUE(w.write(text.substr(0, text.size() / 2)));
  EXPECT_TRUE(w.write(text.substr(text.size() / 2)));
  int fd = w.finish();
  EXPECT_GE(fd, 0) << w.error();
  return fd;
}

// A memory file with `seals` only, holding `text`.
int memfd_with(std::string_view text, int seals) {
  int fd = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  if (seals) { EXPECT_EQ(fcntl(fd, F_ADD_SEALS, seals), 0); }
  return fd;
}

TEST(SealedText, MapsOnlySealedFilesWithinTheCap) {
  std::string text = std::string("ж€😀\0x", 11) + std::string(100000, 'y');
  {
    int fd = sealed(text);
    SealedText t;
    std::string error;
    ASSERT_TRUE(t.map(fd, shell::kSealedTextCap, error)) << error;
    // The writer sealed it for good: nobody writes, resizes or unseals it now.
    constexpr int all = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;
    EXPECT_EQ(fcntl(fd, F_GET_SEALS) & all, all);
    EXPECT_EQ(write(fd, "z", 1), -1);
    // Under the name it was handed, so a look at the process's files tells whose it is.
    std::error_code ec;
    auto shown = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    EXPECT_EQ(shown.string(), std::string("/memfd:") + kFileName + " (deleted)") << ec.message();
    close(fd);
    EXPECT_EQ(t.view(), text);
  }
  TempDir dir;
  write_file(dir.path() / "plain", text);
  struct Case {
    const char* name;
    int fd;
    std::size_t cap;
    const char* error;
  } cases[] = {
      {"unsealed", memfd_with(text, 0), shell::kSealedTextCap, "the text is not in a sealed memory file"},
      {"may still be written", memfd_with(text, F_SEAL_GROW | F_SEAL_SHRINK), shell::kSealedTextCap,
       "the text is not in a sealed memory file"},
      {"may still shrink", memfd_with(text, F_SEAL_GROW | F_SEAL_WRITE), shell::kSealedTextCap,
       "the text is not in a sealed memory file"},
      {"a plain file", open((dir.path() / "plain").c_str(), O_RDONLY | O_CLOEXEC), shell::kSealedTextCap,
       "the text is not in a sealed memory file"},
      {"over the cap", sealed(text), text.size() - 1, "the text is longer than 100010 bytes"},
  };
  for (const Case& c : cases) {
    SealedText t;
    std::string error;
    EXPECT_FALSE(t.map(c.fd, c.cap, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(t.data(), nullptr) << c.name;
    close(c.fd);
  }
  // Within the cap exactly, and an empty text.
  for (std::string_view t : {std::string_view(text), std::string_view()}) {
    int fd = sealed(t);
    SealedText m;
    std::string error;
    EXPECT_TRUE(m.map(fd, t.size(), error)) << error;
    EXPECT_EQ(m.view(), t);
    close(fd);
  }
}

GVariant* bytestring(std::string_view s) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, s.empty() ? "" : s.data(), s.size(), 1);
}

TEST(PipeMessage, ReadsTextsNumbersFlagsAndObjects) {
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  std::string args = "{\"text\":\"" + std::string(70000, 'a') + "ж\"}";
  int fd = sealed(args);
  int index = g_unix_fd_list_append(fds, fd, nullptr);
  close(fd);
  GVariantBuilder headers;
  g_variant_builder_init(&headers, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&headers, "{sv}", "x-one", bytestring("1"));
  g_variant_builder_add(&headers, "{sv}", "x-num", g_variant_new_double(2));
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "cmd", bytestring(std::string_view("restart\0x", 9)));
  g_variant_builder_add(&b, "{sv}", "args", g_variant_new_handle(index));
  g_variant_builder_add(&b, "{sv}", "part", g_variant_new_double(3));
  g_variant_builder_add(&b, "{sv}", "pipe", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&b, "{sv}", "key", g_variant_new_string("not bytes"));
  g_variant_builder_add(&b, "{sv}", "headers", g_variant_builder_end(&headers));
  g_autoptr(GVariant) params = g_variant_ref_sink(g_variant_builder_end(&b));
  PipeMessage m(params, fds);
  ASSERT_TRUE(m.is_object());
  // A NUL stays part of the name, as on the message path.
  EXPECT_EQ(m.text("cmd")->view(), std::string_view("restart\0x", 9));
  EXPECT_EQ(m.text("args")->view(), args);
  EXPECT_EQ(m.number("part"), 3);
  EXPECT_TRUE(m.flag("pipe"));
  // Another type is no text, no number, no flag.
  EXPECT_FALSE(m.text("key"));
  EXPECT_FALSE(m.number("cmd"));
  EXPECT_FALSE(m.flag("part"));
  EXPECT_FALSE(m.text("missing"));
  EXPECT_EQ(m.texts_of("headers"), (std::map<std::string, std::string>{{"x-one", "1"}}));
  EXPECT_EQ(m.broken(), std::nullopt);
}

TEST(PipeMessage, RefusesWhatIsNoObjectAndBrokenFiles) {
  // Not a dictionary: no object, nothing read from it.
  for (GVariant* v : {g_variant_new_string("just text"), g_variant_new("(s)", "x"), static_cast<GVariant*>(nullptr)}) {
    if (v) g_variant_ref_sink(v);
    PipeMessage m(v, nullptr);
    EXPECT_FALSE(m.is_object());
    EXPECT_FALSE(m.text("key"));
    EXPECT_TRUE(m.texts_of("headers").empty());
    if (v) g_variant_unref(v);
  }
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  int unsealed = memfd_with("{}", 0);
  int index = g_unix_fd_list_append(fds, unsealed, nullptr);
  close(unsealed);
  struct Case {
    gint32 handle;
    GUnixFDList* list;
    const char* broken;
  } cases[] = {
      {index, fds, "`args`: the text is not in a sealed memory file"},
      {index + 1, fds, "`args` names a memory file the message does not hold"},
      {-1, fds, "`args` names a memory file the message does not hold"},
      {0, nullptr, "`args` names a memory file the message does not hold"},
  };
  for (const Case& c : cases) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&b, "{sv}", "args", g_variant_new_handle(c.handle));
    g_autoptr(GVariant) params = g_variant_ref_sink(g_variant_builder_end(&b));
    PipeMessage m(params, c.list);
    EXPECT_EQ(m.broken(), std::nullopt);  // nothing is read before it is asked for
    EXPECT_FALSE(m.text("args"));
    EXPECT_EQ(m.broken(), std::optional<std::string>(c.broken)) << c.handle;
  }
}

// Long texts beside the call's JSON: one sealed file, each text's size.
GVariant* long_texts_value(gint32 handle, std::initializer_list<guint64> sizes) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("at"));
  for (guint64 n : sizes) g_variant_builder_add(&b, "t", n);
  GVariant* pair[] = {g_variant_new_handle(handle), g_variant_builder_end(&b)};
  return g_variant_new_tuple(pair, 2);
}

// A message whose "texts" is `value` (null: absent), over `fds`.
std::shared_ptr<const shell::LongTexts> read_texts(GVariant* value, GUnixFDList* fds,
                                                   std::optional<std::string>& broken,
                                                   std::size_t cap = shell::kSealedTextCap) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  if (value) g_variant_builder_add(&b, "{sv}", "texts", value);
  g_autoptr(GVariant) params = g_variant_ref_sink(g_variant_builder_end(&b));
  PipeMessage m(params, fds, cap);
  auto texts = m.long_texts("texts");
  broken = m.broken();
  return texts;
}

TEST(PipeMessage, ReadsLongTextsBesideTheJsonOrRefusesThem) {
  // Three texts back to back: an empty one, one with a NUL, one of
  // several-byte letters.
  const std::string a("\0zero", 5), c = "ж€😀";
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  int fd = sealed(a + c);
  g_unix_fd_list_append(fds, fd, nullptr);  // handle 0
  close(fd);
  int unsealed = memfd_with("abc", 0);
  g_unix_fd_list_append(fds, unsealed, nullptr);  // handle 1
  close(unsealed);
  std::optional<std::string> broken;
  auto texts = read_texts(long_texts_value(0, {0, 5, c.size()}), fds, broken);
  ASSERT_TRUE(texts) << broken.value_or("");
  ASSERT_EQ(texts->count(), 3u);
  EXPECT_EQ(texts->text(0), "");
  EXPECT_EQ(texts->text(1), a);
  EXPECT_EQ(texts->text(2), c);
  EXPECT_EQ(texts->range(2).from, 5u);
  EXPECT_GE(texts->fd(), 0);  // kept open: an emitted text is handed on in it

  EXPECT_FALSE(read_texts(nullptr, fds, broken));
  EXPECT_EQ(broken, std::nullopt);
  const std::size_t whole = a.size() + c.size();
  struct Case {
    const char* name;
    GVariant* value;
    std::size_t cap;
    const char* broken;
  } cases[] = {
      {"sizes short of the file", long_texts_value(0, {5}), shell::kSealedTextCap,
       "`texts`: the long texts' sizes do not fill their memory file"},
      {"sizes beyond the file", long_texts_value(0, {5, c.size() + 1}), shell::kSealedTextCap,
       "`texts`: the long texts' sizes do not fill their memory file"},
      {"a size that wraps around", long_texts_value(0, {5, ~guint64{0} - 3, c.size() + 4}), shell::kSealedTextCap,
       "`texts`: the long texts' sizes do not fill their memory file"},
      {"over the cap", long_texts_value(0, {5, c.size()}), whole - 1, "`texts`: the text is longer than 13 bytes"},
      {"unsealed", long_texts_value(1, {3}), shell::kSealedTextCap, "`texts`: the text is not in a sealed memory file"},
      {"no such file", long_texts_value(2, {3}), shell::kSealedTextCap,
       "`texts`: names a memory file the message does not hold"},
      {"a bare handle", g_variant_new_handle(0), shell::kSealedTextCap,
       "`texts`: expected a memory file and its texts' sizes"},
      {"a byte string", bytestring("abc"), shell::kSealedTextCap,
       "`texts`: expected a memory file and its texts' sizes"},
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(read_texts(k.value, fds, broken, k.cap)) << k.name;
    EXPECT_EQ(broken, std::optional<std::string>(k.broken)) << k.name;
  }
  // Exactly at the cap is taken.
  EXPECT_TRUE(read_texts(long_texts_value(0, {whole}), fds, broken, whole)) << broken.value_or("");
}

// Sealed texts as a message would carry them, for placing.
std::shared_ptr<const shell::LongTexts> texts_of(const std::vector<std::string>& texts) {
  std::string all;
  std::vector<std::size_t> sizes;
  for (const std::string& t : texts) {
    all += t;
    sizes.push_back(t.size());
  }
  auto out = std::make_shared<shell::LongTexts>();
  std::string error;
  EXPECT_TRUE(out->open(sealed(all), sizes, shell::kSealedTextCap, error)) << error;
  return out;
}

TEST(LongTexts, ArePlacedWhereThePageLeftTheirNulls) {
  using nlohmann::json;
  const std::string big(70000, 'x');
  auto texts = texts_of({big, "one", std::string("n\0l", 3), "two"});
  json args = json::parse(R"({"payload":null,"rows":[1,{"t":null,"u":null}],"deep":{"a":{"b":[null]}}})");
  auto placed =
      shell::place_long_texts(args, R"([["payload"],["rows",1,"t"],["deep","a","b",0],["rows",1,"u"]])", texts);
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ(args["payload"], big);
  EXPECT_EQ(args["rows"][1]["t"], "one");
  EXPECT_EQ(args["deep"]["a"]["b"][0], std::string("n\0l", 3));
  EXPECT_EQ(args["rows"][1]["u"], "two");
  EXPECT_EQ(args["rows"][0], 1);
  // Only a top-level key's text is at hand in its file.
  ASSERT_EQ(placed->size(), 1u);
  EXPECT_EQ(placed->at("payload").index, 0u);
  EXPECT_EQ(placed->at("payload").file, texts);

  // The whole arguments may be the text.
  auto one = texts_of({"whole"});
  json root = nullptr;
  ASSERT_TRUE(shell::place_long_texts(root, "[[]]", one));
  EXPECT_EQ(root, "whole");
}

TEST(LongTexts, MendLoneSurrogatesAsTheJsonReaderDoes) {
  using nlohmann::json;
  // A lone surrogate as the engine writes it (three bytes), a bad byte,
  // and a pair written as two such halves: each half on its own, as JSON
  // reads "\ud83d\ude00" only when the page wrote it as a pair.
  auto texts = texts_of({"a\xED\xA0\x80z", "b\xFFz", "\xED\xA0\xBD\xED\xB8\x80"});
  json args = json::parse(R"({"x":null,"y":null,"z":null})");
  auto placed = shell::place_long_texts(args, R"([["x"],["y"],["z"]])", texts);
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ(args["x"], "a\xEF\xBF\xBDz");
  EXPECT_EQ(args["x"], shell::parse_json(R"("a\ud800z")"));
  EXPECT_EQ(args["y"], "b\xEF\xBF\xBDz");
  EXPECT_EQ(args["z"], "\xEF\xBF\xBD\xEF\xBF\xBD");
  // A mended text is no longer the file's: none is handed on as it came.
  EXPECT_TRUE(placed->empty());
}

TEST(LongTexts, PlacesThatAreMissingOrTakenAreRefused) {
  using nlohmann::json;
  const std::string refused = "`at` does not name a place in the arguments for each long text";
  struct Case {
    const char* args;
    const char* at;
    std::size_t texts;
  } cases[] = {
      {R"({"a":null})", R"([["a"],["a"]])", 2},           // named twice: the second place is no longer null
      {R"({"a":null})", R"([["b"]])", 1},                 // no such key
      {R"({"a":1})", R"([["a"]])", 1},                    // a value of the call, not a null
      {R"({"a":[null]})", R"([["a",1]])", 1},             // beyond the list
      {R"({"a":[null]})", R"([["a",-1]])", 1},            // no index
      {R"({"a":[null]})", R"([["a",0.0]])", 1},           // no index either
      {R"({"a":[null]})", R"([["a","0"]])", 1},           // a key into a list
      {R"({"0":null})", R"([[0]])", 1},                   // an index into an object
      {R"({"a":null})", R"([])", 1},                      // fewer places than texts
      {R"({"a":null,"b":null})", R"([["a"],["b"]])", 1},  // more
      {R"({"a":null})", R"({"a":0})", 1},                 // not a list
      {R"({"a":null})", R"(["a"])", 1},                   // a place that is no list
      {R"({"a":null})", R"([["a"])", 1},                  // not JSON
  };
  for (const Case& c : cases) {
    json args = json::parse(c.args);
    auto texts = texts_of(std::vector<std::string>(c.texts, "t"));
    auto placed = shell::place_long_texts(args, c.at, texts);
    ASSERT_FALSE(placed) << c.args << " " << c.at;
    EXPECT_EQ(placed.error(), refused) << c.at;
  }
}

// The message path's parts of a long argument: joined per window and call,
// and bounded like the extension's files.
TEST(PartTexts, JoinsEachWindowsPartsUpToTheCap) {
  shell::PartTexts parts(10);
  ASSERT_TRUE(parts.add("main", 1, "ab"));
  ASSERT_TRUE(parts.add("widget", 7, "xy"));
  ASSERT_TRUE(parts.add("main", 1, "cd"));
  auto whole = parts.take("main", 1, "ef");
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(*whole, "abcdef");
  EXPECT_EQ(parts.take("main", 1, "ef").error(), "parts of the arguments are missing");   // taken once
  EXPECT_EQ(parts.take("widget", 8, "z").error(), "parts of the arguments are missing");  // another call's
  EXPECT_EQ(*parts.take("widget", 7, "z"), "xyz");

  // A new call's parts drop the unfinished text of the one before.
  ASSERT_TRUE(parts.add("main", 2, "old"));
  ASSERT_TRUE(parts.add("main", 3, "new"));
  EXPECT_EQ(*parts.take("main", 3, ""), "new");
  ASSERT_TRUE(parts.add("main", 4, "gone"));
  parts.forget("main");
  EXPECT_FALSE(parts.take("main", 4, ""));

  // Exactly the cap is taken; one byte more is refused, by a part or by
  // the last piece, and a refused text stays refused: its later parts
  // must not start a shorter text that the call would take for the whole.
  ASSERT_TRUE(parts.add("main", 5, "01234"));
  EXPECT_EQ(*parts.take("main", 5, "56789"), "0123456789");
  const std::string too_long = "the arguments are longer than 10 bytes";
  ASSERT_TRUE(parts.add("main", 6, "01234"));
  EXPECT_EQ(parts.take("main", 6, "56789a").error(), too_long);
  ASSERT_TRUE(parts.add("main", 7, "0123456"));
  EXPECT_EQ(parts.add("main", 7, "7890").error(), too_long);
  EXPECT_EQ(parts.add("main", 7, "x").error(), too_long);
  EXPECT_EQ(parts.take("main", 7, "").error(), too_long);
  ASSERT_TRUE(parts.add("main", 8, "fresh"));
  EXPECT_EQ(*parts.take("main", 8, "!"), "fresh!");
}

TEST(ExtensionFolder, RefusedUnlessOnlyItsOwnerCanChangeIt) {
  const uid_t me = getuid();
  struct Case {
    const char* name;
    mode_t folder, library;
    bool library_there, other_file, symlink;
    const char* error;  // the end of the refusal, or null when accepted
  } cases[] = {
      {"safe", 0755, 0755, true, false, false, nullptr},
      {"owner only", 0700, 0600, true, false, false, nullptr},
      {"folder group-writable", 0775, 0755, true, false, false, "webext is writable by others than its owner"},
      {"folder world-writable", 0757, 0755, true, false, false, "webext is writable by others than its owner"},
      {"library world-writable", 0755, 0666, true, false, false,
       "libtrelvik-pipe.so is writable by others than its owner"},
      {"no library", 0755, 0755, false, false, false, "webext holds no libtrelvik-pipe.so"},
      {"another library others may write", 0755, 0755, true, true, false,
       "other.so is writable by others than its owner"},
      {"library a link", 0755, 0755, false, false, true, "libtrelvik-pipe.so is not a plain file"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto folder = dir.path() / "webext";
    std::filesystem::create_directory(folder);
    auto lib = folder / kLibrary;
    if (c.library_there) {
      write_file(lib, "ELF");
      chmod(lib.c_str(), c.library);
    }
    if (c.other_file) {
      write_file(folder / "other.so", "ELF");
      chmod((folder / "other.so").c_str(), 0666);
    }
    if (c.symlink) {
      write_file(dir.path() / "elsewhere.so", "ELF");
      std::filesystem::create_symlink(dir.path() / "elsewhere.so", lib);
    }
    chmod(folder.c_str(), c.folder);
    auto s = shell::check_extension_folder(folder.string(), kLibrary, me);
    if (!c.error) {
      EXPECT_TRUE(s) << c.name << ": " << s.error();
    } else {
      ASSERT_FALSE(s) << c.name;
      EXPECT_TRUE(s.error().ends_with(c.error)) << c.name << ": " << s.error();
    }
    chmod(folder.c_str(), 0755);
  }
  // Owned by someone who is neither the user nor root.
  TempDir dir;
  auto folder = dir.path() / "webext";
  std::filesystem::create_directory(folder);
  write_file(folder / kLibrary, "ELF");
  chmod(folder.c_str(), 0755);
  bool other_owner = me == 0 ? chown(folder.c_str(), 65534, 65534) == 0 : true;
  ASSERT_TRUE(other_owner);
  auto s = shell::check_extension_folder(folder.string(), kLibrary, me == 0 ? 0 : me + 1);
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().ends_with(" is owned by another user")) << s.error();
  EXPECT_FALSE(shell::check_extension_folder((dir.path() / "missing").string(), kLibrary, me));

  // The library looked for is the one the application names.
  TempDir named;
  auto other = named.path() / "webext";
  std::filesystem::create_directory(other);
  write_file(other / "libother.so", "ELF");
  chmod(other.c_str(), 0755);
  chmod((other / "libother.so").c_str(), 0644);
  auto found = shell::check_extension_folder(other.string(), "libother.so", me);
  EXPECT_TRUE(found) << found.error();
  auto missing = shell::check_extension_folder(other.string(), kLibrary, me);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), other.string() + " holds no " + kLibrary);
}

// The folder's parent too: whoever may write there may swap the folder.
TEST(ExtensionFolder, RefusedUnlessOnlyItsOwnerCanChangeItsParent) {
  const uid_t me = getuid();
  struct Case {
    mode_t parent;
    bool other_owner;
    const char* error;  // the end of the refusal, or null when accepted
  } cases[] = {
      {0755, false, nullptr},
      {0700, false, nullptr},
      {0775, false, " is writable by others than its owner"},
      {0757, false, " is writable by others than its owner"},
      {01777, false, " is writable by others than its owner"},  // sticky: others may still make a folder there
      {0755, true, " is owned by another user"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto parent = dir.path() / "app";
    auto folder = parent / "webext";
    std::filesystem::create_directories(folder);
    write_file(folder / kLibrary, "ELF");
    chmod(folder.c_str(), 0755);
    chmod(parent.c_str(), c.parent);
    uid_t user = me;
    if (c.other_owner) {
      // As root, the parent goes to nobody; otherwise the check is asked for another user.
      if (me == 0) {
        ASSERT_EQ(chown(parent.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
      } else {
        user = me + 1;
      }
    }
    auto s = shell::check_extension_folder(folder.string(), kLibrary, user);
    if (!c.error) {
      EXPECT_TRUE(s) << std::oct << c.parent << ": " << s.error();
    } else {
      ASSERT_FALSE(s) << std::oct << c.parent;
      EXPECT_EQ(s.error(), parent.string() + c.error);
    }
    chmod(parent.c_str(), 0755);
  }
}

// WebKit reads the folder again at every web process start: a folder higher
// up that others may write lets them swap the whole tree in between.
TEST(ExtensionFolder, RefusedWhenAnyFolderAboveCanBeChangedByOthers) {
  TempDir dir;
  const auto shared = dir.path() / "shared";
  const auto folder = shared / "opt" / "app" / "webext";
  std::filesystem::create_directories(folder);
  write_file(folder / kLibrary, "ELF");
  for (const auto& p : {shared, shared / "opt", shared / "opt" / "app", folder}) chmod(p.c_str(), 0755);
  ASSERT_TRUE(shell::check_extension_folder(folder.string(), kLibrary, getuid()));

  for (mode_t mode : {0777, 0775, 0757}) {
    chmod(shared.c_str(), mode);
    auto s = shell::check_extension_folder(folder.string(), kLibrary, getuid());
    ASSERT_FALSE(s) << std::oct << mode;
    EXPECT_EQ(s.error(), shared.string() + " is writable by others than its owner") << std::oct << mode;
  }
  chmod(shared.c_str(), 0755);

  // Reached through a link: WebKit is given the path the check walked.
  std::filesystem::create_directory_symlink(shared / "opt" / "app", dir.path() / "app-link");
  auto through = shell::check_extension_folder((dir.path() / "app-link" / "webext").string(), kLibrary, getuid());
  ASSERT_TRUE(through) << through.error();
  EXPECT_EQ(*through, std::filesystem::canonical(folder).string());
}

TEST(ExtensionFolder, IsBesideTheExecutableOrInTheInstalledPlace) {
  TempDir dir;
  const auto bin = dir.path() / "usr" / "bin";
  const auto installed = dir.path() / "usr" / "lib" / "trelvik" / "webext";
  const std::string exe = (bin / "trelvik").string();
  std::filesystem::create_directories(bin);
  write_file(bin / "trelvik", "ELF");
  // Neither there: the one beside, so the refusal names the build layout's folder.
  EXPECT_EQ(shell::extension_folder_for(exe, kInstalled), (bin / "webext").string());
  std::filesystem::create_directories(installed);
  EXPECT_EQ(shell::extension_folder_for(exe, kInstalled), installed.string());
  std::filesystem::create_directories(bin / "webext");
  EXPECT_EQ(shell::extension_folder_for(exe, kInstalled), (bin / "webext").string());

  // The running test binary sits in the build folder, beside its webext.
  auto folder = shell::extension_folder_of_executable(kInstalled);
  ASSERT_TRUE(folder) << folder.error();
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string path(self, static_cast<std::size_t>(n));
  EXPECT_EQ(*folder, shell::extension_folder_for(path, kInstalled));
}

}  // namespace
