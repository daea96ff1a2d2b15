// The start-up entry: where it lives, its Exec line read back the way the
// desktop reads it, and enable / disable / is_enabled on real files.
#include "components/autostart/autostart_component.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "sql_test_support.hpp"

namespace {

namespace fsys = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The Exec value as a session starter takes it apart: the key file's string
// escapes, then "%%" to "%", then the quoting rules.
std::vector<std::string> exec_argv(const std::string& entry) {
  g_autoptr(GKeyFile) kf = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_data(kf, entry.c_str(), entry.size(), G_KEY_FILE_NONE, nullptr)) << entry;
  g_autofree char* exec = g_key_file_get_string(kf, "Desktop Entry", "Exec", nullptr);
  std::string line;
  for (const char* c = exec; c && *c; ++c) {
    if (c[0] == '%' && c[1] == '%') ++c;
    line += *c;
  }
  int argc = 0;
  g_auto(GStrv) argv = nullptr;
  EXPECT_TRUE(g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr)) << line;
  return argv ? std::vector<std::string>(argv, argv + argc) : std::vector<std::string>{};
}

// TryExec as a session reads it: the key file's string escapes only.
std::string try_exec(const std::string& entry) {
  g_autoptr(GKeyFile) kf = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_data(kf, entry.c_str(), entry.size(), G_KEY_FILE_NONE, nullptr)) << entry;
  g_autofree char* value = g_key_file_get_string(kf, "Desktop Entry", "TryExec", nullptr);
  return value ? value : "";
}

// TryExec names the same file, so a removed program's entry is skipped.
TEST(Autostart, ExecAndTryExecReadBackAsTheExecutable) {
  const char* paths[] = {
      "/usr/bin/trelvik",
      "/home/u/My Apps/trelvik",
      "/opt/it's \"quoted\"/trelvik",
      "/opt/$HOME/`x`/back\\slash/trelvik",
      "/opt/100%/trelvik",
      "/opt/new\nline\ttab/trelvik",
      "/opt/a;b|c&d(e)<f>~g*h?i#j/trelvik",
      "/opt/Трелвик/trelvik",
  };
  for (const char* p : paths) {
    std::string entry = autostart::desktop_entry("Trelvik", p, {"--hidden"});
    EXPECT_EQ(exec_argv(entry), (std::vector<std::string>{p, "--hidden"})) << entry;
    EXPECT_EQ(try_exec(entry), p) << entry;
  }
}

TEST(Autostart, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(autostart::exec_argument("--hidden"), "--hidden");
  EXPECT_EQ(autostart::exec_argument("/usr/bin/trelvik"), "/usr/bin/trelvik");
  EXPECT_EQ(autostart::exec_argument("/a b"), "\"/a b\"");
  EXPECT_EQ(autostart::exec_argument("/50%"), "/50%%");
  EXPECT_EQ(autostart::exec_argument(""), "\"\"");
  std::string entry = autostart::desktop_entry("Trelvik", "/usr/bin/trelvik", {"--hidden"});
  EXPECT_EQ(entry,
            "[Desktop Entry]\nType=Application\nName=Trelvik\nExec=/usr/bin/trelvik --hidden\n"
            "TryExec=/usr/bin/trelvik\nTerminal=false\n");
}

TEST(Autostart, EntryInForceUnlessHidden) {
  struct Case {
    const char* text;
    bool in_force;
  } cases[] = {
      {"[Desktop Entry]\nExec=x\n", true},
      {"[Desktop Entry]\nExec=x\nHidden=true\n", false},
      {"[Desktop Entry]\r\nHidden = true\r\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\n#Hidden=true\n", true},
      {"[Desktop Entry]\nX-Hidden=true\n", true},
      {"[Desktop Entry]\n[Desktop Action quit]\nHidden=true\n", true},  // another group's key
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(autostart::entry_in_force(c.text), c.in_force) << c.text;
}

TEST(Autostart, EntryPath) {
  struct Case {
    std::optional<std::string> xdg, home;
    const char* path;  // nullptr: an error
  } cases[] = {
      {"/x/config", "/home/u", "/x/config/autostart/ru.qorv.trelvik.desktop"},
      {std::nullopt, "/home/u", "/home/u/.config/autostart/ru.qorv.trelvik.desktop"},
      {"relative", "/home/u", "/home/u/.config/autostart/ru.qorv.trelvik.desktop"},
      {"", "/home/u", "/home/u/.config/autostart/ru.qorv.trelvik.desktop"},
      {std::nullopt, std::nullopt, nullptr},
      {"rel", "rel", nullptr},
  };
  for (const auto& c : cases) {
    auto p = autostart::entry_path(c.xdg, c.home, "ru.qorv.trelvik");
    if (c.path) EXPECT_EQ(p->string(), c.path);
    else EXPECT_FALSE(p.ok());
  }
}

TEST(Autostart, EnableDisableAndState) {
  TempDir dir;
  fsys::path entry = dir.path() / "config" / "autostart" / "ru.qorv.trelvik.desktop";
  autostart::AutostartComponent c("Trelvik", "ru.qorv.trelvik", {"--hidden"});
  EXPECT_FALSE(c.is_enabled(entry));
  ASSERT_TRUE(c.disable(entry).ok());  // already off
  ASSERT_TRUE(c.enable(entry, "/opt/my apps/trelvik").ok());
  EXPECT_TRUE(c.is_enabled(entry));
  EXPECT_EQ(exec_argv(read_file(entry)), (std::vector<std::string>{"/opt/my apps/trelvik", "--hidden"}));
  // Switched off in the desktop's own settings: not in force; enabling again
  // writes our entry over it.
  write_file(entry, read_file(entry) + "Hidden=true\n");
  EXPECT_FALSE(c.is_enabled(entry));
  ASSERT_TRUE(c.enable(entry, "/opt/t").ok());
  EXPECT_TRUE(c.is_enabled(entry));
  ASSERT_TRUE(c.disable(entry).ok());
  EXPECT_FALSE(fsys::exists(entry));
  EXPECT_FALSE(c.is_enabled(entry));
}

// What is planted in the entry's place is no entry of ours: a FIFO answers
// at once (no writer is waited for), a device or a link is never read, and a
// file larger than an entry is left unread.
TEST(Autostart, AnEntryThatIsNoFileOfOursIsOff) {
  TempDir dir;
  fsys::path entry = dir.path() / "ru.qorv.trelvik.desktop";
  autostart::AutostartComponent c("Trelvik", "ru.qorv.trelvik", {"--hidden"});
  ASSERT_TRUE(c.enable(dir.path() / "real.desktop", "/opt/t").ok());
  std::function<void()> plants[] = {
      [&] { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); },
      [&] { fsys::create_symlink("/dev/zero", entry); },
      [&] { fsys::create_symlink(dir.path() / "real.desktop", entry); },
      [&] { write_file(entry, read_file(dir.path() / "real.desktop") + std::string(autostart::kMaxEntrySize, '#')); },
  };
  for (auto& plant : plants) {
    fsys::remove(entry);
    plant();
    EXPECT_FALSE(c.is_enabled(entry)) << static_cast<int>(fsys::symlink_status(entry).type());
  }
  fsys::remove(entry);
  fsys::copy_file(dir.path() / "real.desktop", entry);
  EXPECT_TRUE(c.is_enabled(entry));
}

TEST(Autostart, ErrorsCarryTheSystemsText) {
  TempDir dir;
  write_file(dir.path() / "autostart", "a file where the folder should be");
  fsys::path entry = dir.path() / "autostart" / "ru.qorv.trelvik.desktop";
  autostart::AutostartComponent c("Trelvik", "ru.qorv.trelvik", {"--hidden"});
  auto s = c.enable(entry, "/opt/t");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find(dir.path().string()), std::string::npos) << s.error();
  EXPECT_FALSE(c.is_enabled(entry));
}

}  // namespace
