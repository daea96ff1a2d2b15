/*
 * Checks how the data folder is found, made private, filled from an earlier installation's folder
 * and cleared of a damaged database, mostly on real files in temporary folders. Setting aside and
 * copying treat trelvik.db and its -wal log as one unit, and the tests look for states where one
 * was handled without the other. Migration copies and does not move, and quarantine is all or
 * nothing, so several tests take a snapshot before the call and compare it afterwards. Migration's
 * outcome is read from the files it leaves.
 */
#include "lib/data_dir.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "lib/private_files.hpp"
#include "sql_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Every file below `root` with its content, to show a folder was left as it was.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Keys are paths relative to root, so an added, missing or renamed entry shows up as well as
  // changed bytes; folders are marked <dir> since they have no bytes. Modes are not compared. root
  // has to exist, or the iterator throws.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    out[rel] = e.is_regular_file() ? read_file(e.path()) : "<dir>";
  }
  return out;
}

TEST(DataDir, ResolvesFromXdgThenHome) {
  // An unset variable and an empty one are different values here but lead to the same fallback. A
  // relative home is no better than none, so with no usable xdg it gives an error.
  struct Case {
    std::optional<std::string> xdg, home;
    const char* expected;  // nullptr: an error
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/ru.qorv.trelvik"},
      {std::nullopt, "/home/u", "/home/u/.local/share/ru.qorv.trelvik"},
      {"", "/home/u", "/home/u/.local/share/ru.qorv.trelvik"},
      {"relative/data", "/home/u", "/home/u/.local/share/ru.qorv.trelvik"},  // relative values are invalid
      {"/x/data", std::nullopt, "/x/data/ru.qorv.trelvik"},
      {std::nullopt, std::nullopt, nullptr},
      {std::nullopt, "home", nullptr},
  };
  for (const Case& c : cases) {
    auto r = trelvik::resolve_data_dir_from(c.xdg, c.home, "ru.qorv.trelvik");
    if (c.expected) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r->string(), c.expected);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.error().find("data folder"), std::string::npos) << r.error();
    }
  }
}

TEST(DataDir, DbPathIsTextWithReplacementCharacters) {
  EXPECT_EQ(*trelvik::db_path_body("/d/ru.qorv.trelvik"), "/d/ru.qorv.trelvik/trelvik.db");
  // E9 alone is not valid UTF-8 and becomes U+FFFD, so the answer is valid text but no longer
  // names the folder byte for byte.
  EXPECT_EQ(*trelvik::db_path_body(fs::path("/d/caf\xE9")), "/d/caf\uFFFD/trelvik.db");
  EXPECT_FALSE(trelvik::db_path_body("").ok());
}

TEST(DataDir, QuarantineMovesPresentFilesUnderOneName) {
  // An empty list and a log without its database are cases too: a missing file is skipped, and the
  // call still succeeds and gives a name.
  struct Case {
    std::vector<std::string> present;  // suffixes of trelvik.db that exist
  } cases[] = {{{""}}, {{"", "-wal"}}, {{"", "-wal", "-shm"}}, {{}}, {{"-wal"}}};
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& s : c.present) write_file(dir.path() / ("trelvik.db" + s), "content" + s);
    auto name = trelvik::quarantine_db_body(dir.path(), 1767225600);
    ASSERT_TRUE(name.ok()) << name.error();
    EXPECT_EQ(*name, "trelvik.corrupt-1767225600.db");
    std::vector<std::string> expected;
    for (const auto& s : c.present) expected.push_back("trelvik.corrupt-1767225600.db" + s);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected);
    // The suffix stays at the very end, because SQLite finds a log by adding -wal to the
    // database's file name; this way the database set aside keeps its log.
    for (const auto& s : c.present) EXPECT_EQ(read_file(dir.path() / (*name + s)), "content" + s);
  }
}

TEST(DataDir, QuarantineClampsAClockBefore1970) {
  TempDir dir;
  // A negative time becomes 0 rather than putting a minus sign in the name.
  EXPECT_EQ(*trelvik::quarantine_db_body(dir.path(), -5), "trelvik.corrupt-0.db");
  EXPECT_GT(trelvik::now_unix_seconds(), 1700000000);
}

TEST(DataDir, QuarantineNeverOverwritesAnEarlierSetAside) {
  TempDir dir;
  // One earlier set-aside of the same second, and one whose only remaining
  // file is its log: both names are taken.
  write_file(dir.path() / "trelvik.corrupt-100.db", "first");
  write_file(dir.path() / "trelvik.corrupt-100-2.db-wal", "second log");
  write_file(dir.path() / "trelvik.db", "third");
  write_file(dir.path() / "trelvik.db-wal", "third log");
  auto name = trelvik::quarantine_db_body(dir.path(), 100);
  ASSERT_TRUE(name.ok()) << name.error();
  // The plain name comes first and a counter from 2 follows: corrupt-100 is taken by a database,
  // corrupt-100-2 by a log alone, so 3 is the first with all its names free. Reusing 2 would set
  // the new database beside a foreign log.
  EXPECT_EQ(*name, "trelvik.corrupt-100-3.db");
  EXPECT_EQ(read_file(dir.path() / "trelvik.corrupt-100.db"), "first");
  EXPECT_EQ(read_file(dir.path() / "trelvik.corrupt-100-2.db-wal"), "second log");
  EXPECT_EQ(read_file(dir.path() / "trelvik.corrupt-100-3.db"), "third");
  EXPECT_EQ(read_file(dir.path() / "trelvik.corrupt-100-3.db-wal"), "third log");
  EXPECT_FALSE(fs::exists(dir.path() / "trelvik.db"));
}

TEST(DataDir, QuarantineUndoesMovesWhenALaterRenameFails) {
  // One case for each file of the set, so the failure comes at different points and whatever was
  // moved before it has to go back.
  struct Case {
    const char* failing;  // suffix whose rename fails
    std::vector<std::string> present;
  } cases[] = {{"-wal", {"", "-wal", "-shm"}}, {"-shm", {"", "-wal", "-shm"}}, {"", {"", "-wal"}}};
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& s : c.present) write_file(dir.path() / ("trelvik.db" + s), "content" + s);
    auto before = snapshot(dir.path());
    std::string failing = std::string("trelvik.db") + c.failing;
    // Stands in for the real rename. It refuses by source name only, so the moves that undo
    // earlier ones, which start from trelvik.corrupt-7.db names, still reach the file system.
    auto rename = [&](const fs::path& from, const fs::path& to) {
      if (from.filename() == failing) return std::make_error_code(std::errc::permission_denied);
      std::error_code ec;
      fs::rename(from, to, ec);
      return ec;
    };
    auto r = trelvik::quarantine_db_body(dir.path(), 7, rename);
    ASSERT_FALSE(r.ok()) << c.failing;
    EXPECT_NE(r.error().find("cannot rename " + failing + " to trelvik.corrupt-7.db" + c.failing), std::string::npos)
        << r.error();
    EXPECT_NE(r.error().find("Permission denied"), std::string::npos) << r.error();
    // The database keeps its log: nothing is left half set aside.
    EXPECT_EQ(snapshot(dir.path()), before) << c.failing;
  }
}

// The two folders are siblings because migration is given only the data folder and finds the
// earlier one beside it. root must stay declared first, since the initialisers of data and earlier
// use it. Neither folder is created here, so a test that plants nothing in data starts without
// one.
struct Legacy {
  TempDir root;
  fs::path data = root.path() / "ru.qorv.trelvik";
  fs::path earlier = root.path() / "ru.qorv.kobu";
};

TEST(DataDir, LegacyCopiesDatabaseLogAndPrefixedBackups) {
  Legacy t;
  write_file(t.earlier / "kobu.db", "db bytes");
  write_file(t.earlier / "kobu.db-wal", "wal bytes");
  write_file(t.earlier / "backups" / "kobu-2026-03-01.json", "{\"a\":1}");
  write_file(t.earlier / "backups" / "other.json", "{}");
  auto before = snapshot(t.earlier);

  trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

  EXPECT_EQ(names_in(t.data), (std::vector<std::string>{"backups", "trelvik.db", "trelvik.db-wal"}));
  EXPECT_EQ(read_file(t.data / "trelvik.db"), "db bytes");
  EXPECT_EQ(read_file(t.data / "trelvik.db-wal"), "wal bytes");
  EXPECT_EQ(names_in(t.data / "backups"), (std::vector<std::string>{"trelvik-2026-03-01.json"}));
  EXPECT_EQ(read_file(t.data / "backups" / "trelvik-2026-03-01.json"), "{\"a\":1}");
  EXPECT_EQ(snapshot(t.earlier), before);
}

TEST(DataDir, LegacyCopiesNothingWhenItShouldNot) {
  // A backup is planted in every case, so copying the backups alone would be noticed too.
  struct Case {
    const char* why;
    std::string identifier;
    bool have_db;     // trelvik.db already in the data folder
    bool earlier_db;  // kobu.db in the earlier folder
    bool earlier_wal;
    // Without this rule a person who chose to start again empty would be given the earlier
    // program's database instead.
    bool set_aside = false;  // a damaged database was moved aside here (start again empty)
  } cases[] = {
      {"this installation has a database", "ru.qorv.trelvik", true, true, true},
      {"no earlier database, only its log", "ru.qorv.trelvik", false, false, true},
      {"another identifier", "ru.qorv.other", false, true, true},
      {"the folder held a database that was set aside", "ru.qorv.trelvik", false, true, true, true},
  };
  for (const Case& c : cases) {
    Legacy t;
    if (c.have_db) write_file(t.data / "trelvik.db", "mine");
    if (c.set_aside) write_file(t.data / "trelvik.corrupt-1767225600.db", "damaged");
    if (c.earlier_db) write_file(t.earlier / "kobu.db", "old");
    if (c.earlier_wal) write_file(t.earlier / "kobu.db-wal", "old log");
    write_file(t.earlier / "backups" / "kobu-2026-01-01.json", "{}");
    auto before_earlier = snapshot(t.earlier);
    // snapshot throws on a missing folder, so a data folder that is not there counts as an empty
    // map. A folder created but left empty would therefore compare equal.
    auto before_data = fs::exists(t.data) ? snapshot(t.data) : std::map<std::string, std::string>{};

    trelvik::migrate_legacy_data(t.data, c.identifier);

    auto after_data = fs::exists(t.data) ? snapshot(t.data) : std::map<std::string, std::string>{};
    EXPECT_EQ(after_data, before_data) << c.why;
    EXPECT_EQ(snapshot(t.earlier), before_earlier) << c.why;
  }
}

TEST(DataDir, LegacyDatabaseTravelsWithItsLogOrNotAtAll) {
  Legacy t;
  write_file(t.earlier / "kobu.db", "old");
  // A log that cannot be copied (a folder in its place): the database stays behind too.
  fs::create_directories(t.earlier / "kobu.db-wal");
  // The earlier database is present, so the backups still travel although the database itself
  // cannot; with no earlier database, as in the test above, nothing does.
  write_file(t.earlier / "backups" / "kobu-a.json", "A");

  trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

  EXPECT_EQ(names_in(t.data), (std::vector<std::string>{"backups"}));
  EXPECT_EQ(names_in(t.data / "backups"), (std::vector<std::string>{"trelvik-a.json"}));
}

TEST(DataDir, LegacyDoesNotPairTheCopyWithAStrayLog) {
  Legacy t;
  write_file(t.earlier / "kobu.db", "old");
  // The earlier database has no log of its own, yet next to this file SQLite would take the stray
  // log for the copy's. The database is left behind rather than paired with it, and the stray log
  // is not deleted.
  write_file(t.data / "trelvik.db-wal", "some other database's log");

  trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

  EXPECT_FALSE(fs::exists(t.data / "trelvik.db"));
  EXPECT_EQ(read_file(t.data / "trelvik.db-wal"), "some other database's log");
}

TEST(DataDir, LegacyReplacesAStrayLogWithTheEarlierOne) {
  Legacy t;
  write_file(t.earlier / "kobu.db", "old");
  // Here the earlier database brings its own log, which takes the stray one's place, so the pair
  // in the data folder belongs together.
  write_file(t.earlier / "kobu.db-wal", "old log");
  write_file(t.data / "trelvik.db-wal", "stray");

  // A path that ends in a separator has itself, not the folder above, as its parent_path, so the
  // search for the sibling folder has to allow for it.
  trelvik::migrate_legacy_data(t.data.string() + "/", "ru.qorv.trelvik");  // a trailing separator too

  EXPECT_EQ(read_file(t.data / "trelvik.db"), "old");
  EXPECT_EQ(read_file(t.data / "trelvik.db-wal"), "old log");
  EXPECT_EQ(names_in(t.data), (std::vector<std::string>{"trelvik.db", "trelvik.db-wal"}));
}

// Links in the earlier folder lead anywhere: to a file of the person's that
// is no backup, or to another program's database. Only regular files travel.
TEST(DataDir, LegacyCopiesOnlyRegularFilesNeverThroughALink) {
  {
    Legacy t;
    TempDir outside;
    write_file(outside.path() / "secret.txt", "not a backup");
    write_file(outside.path() / "other.db", "another program's database");
    write_file(t.earlier / "kobu.db", "old");
    write_file(t.earlier / "backups" / "kobu-2024-01-02.json", "B");
    fs::create_symlink(outside.path() / "secret.txt", t.earlier / "backups" / "kobu-2024-01-03.json");
    // Opening a FIFO for reading normally waits for a writer, so a copy that tried it would hang.
    ASSERT_EQ(::mkfifo((t.earlier / "backups" / "kobu-2024-01-04.json").c_str(), 0600), 0);

    trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

    EXPECT_EQ(read_file(t.data / "trelvik.db"), "old");
    EXPECT_EQ(names_in(t.data / "backups"), (std::vector<std::string>{"trelvik-2024-01-02.json"}));
  }
  {
    Legacy t;
    TempDir outside;
    write_file(outside.path() / "other.db", "another program's database");
    fs::create_directories(t.earlier);
    fs::create_symlink(outside.path() / "other.db", t.earlier / "kobu.db");
    write_file(t.earlier / "backups" / "kobu-2024-01-02.json", "B");

    trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

    EXPECT_FALSE(fs::exists(fs::symlink_status(t.data / "trelvik.db")));
  }
  {
    // A log that is a link: the database does not travel without its own.
    Legacy t;
    TempDir outside;
    write_file(outside.path() / "other.db-wal", "another log");
    write_file(t.earlier / "kobu.db", "old");
    fs::create_symlink(outside.path() / "other.db-wal", t.earlier / "kobu.db-wal");

    trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

    // Copying the database without the log could lose what is still only in the log, so neither
    // appears.
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.data / "trelvik.db")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.data / "trelvik.db-wal")));
  }
  {
    // The backup folder itself a link: read from nowhere.
    Legacy t;
    TempDir outside;
    write_file(outside.path() / "kobu-2024-01-05.json", "elsewhere");
    write_file(t.earlier / "kobu.db", "old");
    fs::create_directory_symlink(outside.path(), t.earlier / "backups");

    trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

    EXPECT_EQ(read_file(t.data / "trelvik.db"), "old");
    EXPECT_FALSE(fs::exists(t.data / "backups" / "trelvik-2024-01-05.json"));
  }
  {
    // Our backup folder a planted link: the copies never go through it, so
    // the file of that name where it leads stays as it was.
    Legacy t;
    TempDir outside;
    write_file(outside.path() / "trelvik-2024-01-02.json", "the person's own file");
    write_file(t.earlier / "kobu.db", "old");
    write_file(t.earlier / "backups" / "kobu-2024-01-02.json", "B");
    fs::create_directories(t.data);
    fs::create_directory_symlink(outside.path(), t.data / "backups");
    auto before = snapshot(outside.path());

    trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

    EXPECT_EQ(read_file(t.data / "trelvik.db"), "old");
    EXPECT_EQ(snapshot(outside.path()), before);
    EXPECT_TRUE(fs::is_symlink(t.data / "backups"));
  }
  {
    // The earlier folder itself a link: some other folder is no earlier data.
    Legacy t;
    TempDir outside;
    write_file(outside.path() / "kobu.db", "another program's database");
    write_file(outside.path() / "backups" / "kobu-2024-01-02.json", "B");
    // The files behind the link are regular and well named, so only a look at the folder itself
    // can refuse them.
    fs::create_directory_symlink(outside.path(), t.earlier);

    trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");

    EXPECT_FALSE(fs::exists(fs::symlink_status(t.data / "trelvik.db")));
    EXPECT_FALSE(fs::exists(t.data / "backups"));
  }
}

mode_t mode_of(const fs::path& p) {
  // lstat reports on a link itself, not its target. EXPECT rather than ASSERT, since ASSERT
  // returns without a value and this function has one to give; if lstat fails, st stays zeroed and
  // the result is 0, which matches none of the expected modes.
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(DataDir, TheCopyIsTheOwnersAlone) {
  Legacy t;
  write_file(t.earlier / "kobu.db", "old");
  write_file(t.earlier / "backups" / "kobu-2024-01-02.json", "B");
  ::chmod((t.earlier / "kobu.db").c_str(), 0644);
  // The source is readable by everyone (0644), so a copy that took over its mode would fail below.
  trelvik::migrate_legacy_data(t.data, "ru.qorv.trelvik");
  EXPECT_EQ(mode_of(t.data), 0700u);
  EXPECT_EQ(mode_of(t.data / "backups"), 0700u);
  EXPECT_EQ(mode_of(t.data / "trelvik.db"), 0600u);
  EXPECT_EQ(mode_of(t.data / "backups" / "trelvik-2024-01-02.json"), 0600u);
}

// What an earlier version left readable to every local user is mended at start.
TEST(DataDir, StartMakesTheFolderAndItsFilesPrivate) {
  TempDir root;
  const fs::path data = root.path() / "ru.qorv.trelvik";
  TempDir outside;
  write_file(outside.path() / "theirs.txt", "x");
  ::chmod((outside.path() / "theirs.txt").c_str(), 0644);
  write_file(data / "trelvik.db", "db");
  write_file(data / "trelvik.db-wal", "wal");
  write_file(data / "backups" / "trelvik-2026-10-27.json", "{}");
  write_file(data / "webview" / "data" / "localstorage" / "x.localstorage", "s");
  // chmod follows links, so a walk that treated this one like a file would change theirs.txt
  // outside the folder.
  fs::create_symlink(outside.path() / "theirs.txt", data / "link.txt");
  for (const fs::path& p : {data, data / "backups", data / "webview", data / "webview" / "data",
                            data / "webview" / "data" / "localstorage"})
    ::chmod(p.c_str(), 0755);
  for (const fs::path& p : {data / "trelvik.db", data / "trelvik.db-wal", data / "backups" / "trelvik-2026-10-27.json",
                            data / "webview" / "data" / "localstorage" / "x.localstorage"})
    ::chmod(p.c_str(), 0644);

  trelvik::secure_data_folder(data);

  for (const fs::path& p : {data, data / "backups", data / "webview", data / "webview" / "data",
                            data / "webview" / "data" / "localstorage"})
    EXPECT_EQ(mode_of(p), 0700u) << p;
  for (const fs::path& p : {data / "trelvik.db", data / "trelvik.db-wal", data / "backups" / "trelvik-2026-10-27.json",
                            data / "webview" / "data" / "localstorage" / "x.localstorage"})
    EXPECT_EQ(mode_of(p), 0600u) << p;
  EXPECT_EQ(mode_of(outside.path() / "theirs.txt"), 0644u) << "a link's target is not the data folder's";

  // A first start makes the folder with that mode.
  const fs::path fresh = root.path() / "new" / "ru.qorv.trelvik";
  // The folder above is missing as well and has to be made.
  trelvik::secure_data_folder(fresh);
  EXPECT_EQ(mode_of(fresh), 0700u);

  // A data folder the person moved elsewhere and linked is still theirs.
  TempDir moved;
  const fs::path target = moved.path() / "trelvik-data";
  write_file(target / "trelvik.db", "db");
  ::chmod(target.c_str(), 0755);
  ::chmod((target / "trelvik.db").c_str(), 0644);
  // A link is followed when it is the data folder itself; a link found inside the folder, such as
  // link.txt above, is not.
  fs::create_directory_symlink(target, root.path() / "linked");
  trelvik::secure_data_folder(root.path() / "linked");
  EXPECT_EQ(mode_of(target), 0700u);
  EXPECT_EQ(mode_of(target / "trelvik.db"), 0600u);
}

}  // namespace
