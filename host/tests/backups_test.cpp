/*
 * Runs the backup functions on real files in temporary folders and checks the names, bytes, modes
 * and error texts that result. A TempDir serves as the data folder, tests plant files in its
 * backups folder, make their calls and compare what the folder then holds. Writing also prunes, so
 * the retention tests plant their older backups with write_file, which prunes nothing, and leave
 * one call to do all the removing. Listing and reading share one rule of names, and the tests hold
 * the two together: a name that is offered can be read.
 */
#include "lib/backups.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sql_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The day is padded to two digits because backups are ordered by name: dated(3) gives
// trelvik-2026-10-03.json, which sorts before dated(20), while an unpadded 3 would sort after it.
std::string dated(int day) {
  std::string d = std::to_string(day);
  return "trelvik-2026-10-" + (d.size() == 1 ? "0" + d : d) + ".json";
}

TEST(Backups, WritesTheDatedFileAndReplacesItOnTheSameDate) {
  TempDir data;
  auto path = trelvik::write_backup_body(data.path(), "2026-10-27", "{\"a\":1}");
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, (data.path() / "backups" / "trelvik-2026-10-27.json").string());
  ASSERT_TRUE(trelvik::write_backup_body(data.path(), "2026-10-27", "второй").ok());
  EXPECT_EQ(names_in(data.path() / "backups"), std::vector<std::string>{"trelvik-2026-10-27.json"});
  EXPECT_EQ(read_file(data.path() / "backups" / "trelvik-2026-10-27.json"), "второй");
}

// Only a calendar date of the dated names' form, or a safety copy's (the
// time of day after it): any other name would sort outside the dates and
// never be pruned.
TEST(Backups, RefusesAnythingButACalendarDateBeforeTouchingAnything) {
  TempDir data;
  // These break the form or the calendar: 2026 is not a leap year, so 2026-02-29 is no date,
  // 240000 has hour 24, 146000 has minute 60, and -2026-10-2 has the right length with its dashes
  // in the wrong places.
  for (const char* date : {"2026/10/27",
                           "27.10.2026",
                           "2026-10-27T10",
                           "2026-10-2\xD9\xA7",
                           "../2026",
                           "2026 10",
                           "",
                           "1",
                           "9999999999",
                           "2026-1-27",
                           "2026-10-270",
                           "2026-02-29",
                           "2026-13-01",
                           "2026-00-10",
                           "2026-04-31",
                           "2026-10-00",
                           "-2026-10-2",
                           "2026-10-27-240000",
                           "2026-10-27-146000",
                           "2026-10-27-1425",
                           "2026-10-27-14250a",
                           "2026-10-27T142501",
                           "2026-02-30-120000"}) {
    auto r = trelvik::write_backup_body(data.path(), date, "x");
    ASSERT_FALSE(r.ok()) << date;
    EXPECT_EQ(
        r.error(),
        "bad date: a backup's date is a calendar date written YYYY-MM-DD, or YYYY-MM-DD-HHMMSS for a safety copy");
  }
  // Not even the backups folder was made: the date is checked before any folder or file is
  // created.
  EXPECT_TRUE(names_in(data.path()).empty());
  for (const char* date : {"2028-02-29", "2026-12-31", "1999-01-01", "2026-10-27-000000", "2026-10-27-235959"}) {
    EXPECT_TRUE(trelvik::write_backup_body(data.path(), date, "x").ok()) << date;
  }
}

TEST(Backups, KeepsTheNewestSevenDatedBackups) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  // Eight planted files and the new one make nine, two over the limit, so days 1 and 2 go. The gap
  // between day 8 and day 20 plays no part: retention counts files and does not look at their age.
  for (int day = 1; day <= 8; ++day) write_file(dir / dated(day), "old");
  ASSERT_TRUE(trelvik::write_backup_body(data.path(), "2026-10-20", "new").ok());
  std::vector<std::string> expected;
  for (int day : {3, 4, 5, 6, 7, 8, 20}) expected.push_back(dated(day));
  EXPECT_EQ(names_in(dir), expected);
}

// Retention touches dated files only: a stray name, a folder with a backup's
// name, a safety copy with the time in its name, the empty date and the
// temporary file of a failed write all stay, and none of them counts.
TEST(Backups, RetentionLeavesEverythingButOlderDatedFiles) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  // Seven dated files and the one written below make eight, so exactly one, day 1, has to go. If
  // any of the other names counted, more days would be lost.
  for (int day = 1; day <= 7; ++day) write_file(dir / dated(day), "old");
  const std::vector<std::string> others = {"trelvik-notes.json", "trelvik-.json", "trelvik-2026-10-05-101500.json",
                                           "trelvik-2026-10-30.json.tmp", "other.json"};
  for (const auto& n : others) write_file(dir / n, "keep");
  // September sorts before the October files, so this folder would be the first to go if folders
  // were candidates.
  fs::create_directories(dir / "trelvik-2026-09-01.json");
  ASSERT_TRUE(trelvik::write_backup_body(data.path(), "2026-10-08", "new").ok());
  auto left = names_in(dir);
  EXPECT_EQ(left.size(), 7 + others.size() + 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), dated(1)), 0);
  for (const auto& n : others) EXPECT_EQ(std::count(left.begin(), left.end(), n), 1) << n;
  EXPECT_TRUE(fs::is_directory(dir / "trelvik-2026-09-01.json"));
}

// The written date is older than the seven files present, so by name order alone it would be
// pruned as the eighth. It keeps its place among the seven, and day 10 goes.
TEST(Backups, NeverPrunesTheFileJustWritten) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  for (int day = 10; day <= 16; ++day) write_file(dir / dated(day), "newer");
  ASSERT_TRUE(trelvik::write_backup_body(data.path(), "2026-10-01", "written").ok());
  EXPECT_EQ(read_file(dir / dated(1)), "written");
  EXPECT_FALSE(fs::exists(dir / dated(10)));  // the oldest of the others goes instead
  EXPECT_EQ(names_in(dir).size(), 7u);
}

// Names are compared as bytes, newest first, and the n of notes sorts after the digit 2.
// last_backup_body gives the first name of that order, so a caller can get a name that has no date
// in it.
TEST(Backups, StrayNameSortsLastAndIsAnsweredAsTheLatest) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  write_file(dir / "trelvik-notes.json", "{}");
  for (int day = 1; day <= 8; ++day)
    ASSERT_TRUE(trelvik::write_backup_body(data.path(), "2026-10-0" + std::to_string(day), "x").ok());
  EXPECT_TRUE(fs::exists(dir / "trelvik-notes.json"));
  EXPECT_EQ(trelvik::last_backup_body(data.path()), "trelvik-notes.json");
  EXPECT_EQ(trelvik::list_backups_body(data.path()).front(), "trelvik-notes.json");
}

TEST(Backups, BeforeTheFirstBackupNothingIsThere) {
  TempDir data;
  EXPECT_EQ(trelvik::last_backup_body(data.path()), std::nullopt);
  EXPECT_TRUE(trelvik::list_backups_body(data.path()).empty());
  auto r = trelvik::read_backup_body(data.path(), "trelvik-2026-10-27.json");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("No such file"), std::string::npos) << r.error();
  EXPECT_FALSE(fs::exists(data.path() / "backups"));  // only a write creates the folder
}

TEST(Backups, ListsOnlyNamesThatCanBeReadBack) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  for (const char* n : {"trelvik-2026-10-27.json", "trelvik-Notes.json", "trelvik-my notes.json",
                        "trelvik-2026-10-28.json.tmp", "kobu-2026-10-01.json", "trelvik-\xD0\xB1.json"})
    write_file(dir / n, "x");
  fs::create_directories(dir / "trelvik-2026-10-29.json");
  auto names = trelvik::list_backups_body(data.path());
  EXPECT_EQ(names, (std::vector<std::string>{"trelvik-Notes.json", "trelvik-2026-10-27.json"}));
  for (const auto& n : names) EXPECT_TRUE(trelvik::read_backup_body(data.path(), n).ok()) << n;
}

TEST(Backups, ReadChecksTheNameBeforeAnything) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  write_file(dir / "trelvik-2026-10-27.json", "{\"ü\":1}");
  write_file(dir / "trelvik-UPPER.json", "up");
  // A file with a well-formed name one level above the backups folder: if ../trelvik-x.json got as
  // far as the file system, the read would succeed and the test would notice.
  write_file(data.path() / "trelvik-x.json", "outside");
  EXPECT_EQ(*trelvik::read_backup_body(data.path(), "trelvik-2026-10-27.json"), "{\"ü\":1}");
  EXPECT_EQ(*trelvik::read_backup_body(data.path(), "trelvik-UPPER.json"), "up");
  // trelvik-x/../../trelvik-x.json has the right beginning and the right end, so checking those
  // alone would let it through; what stands between them is checked too, and a separator there is
  // refused.
  for (const char* bad : {"..\\trelvik-x.json", "../trelvik-x.json", "trelvik-a b.json", "kobu-2026-10-27.json",
                          "trelvik-2026-10-27.json.tmp", "trelvik-x/../../trelvik-x.json", ""}) {
    auto r = trelvik::read_backup_body(data.path(), bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error(), "bad name") << bad;
  }
}

TEST(Backups, ReadRefusesTextThatIsNotUtf8) {
  TempDir data;
  // C3 opens a two-byte sequence and must be followed by a byte from 80 to BF; 28 is an opening
  // bracket.
  write_file(data.path() / "backups" / "trelvik-2026-10-27.json", "{\"a\":\"\xC3\x28\"}");
  auto r = trelvik::read_backup_body(data.path(), "trelvik-2026-10-27.json");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("UTF-8"), std::string::npos) << r.error();
}

// What a backup may hold is what GLib's validator has always let through:
// strict UTF-8, and no NUL.
TEST(Backups, ReadTakesStrictUtf8WithoutNul) {
  TempDir data;
  struct Case {
    // A std::string rather than a plain C string, since the NUL case has to keep all three of its
    // bytes; that is also why its length is given.
    std::string bytes;
    bool ok;
  } cases[] = {
      {"", true},
      {"{\"a\":\"\xD0\xB6\xF0\x9F\x98\x80\"}", true},  // two- and four-byte sequences
      {std::string(300000, 'y') + "\xD1\x91", true},   // longer than any read buffer, ends in a sequence
      {std::string("a\0b", 3), false},                 // NUL
      {"\xED\xA0\x80", false},                         // a surrogate
      {"\xC0\xAF", false},                             // overlong
      {"\xF4\x90\x80\x80", false},                     // beyond U+10FFFF
      {"ab\xE2\x82", false},                           // cut short at the end
  };
  for (const Case& c : cases) {
    write_file(data.path() / "backups" / "trelvik-2026-10-27.json", c.bytes);
    auto r = trelvik::read_backup_body(data.path(), "trelvik-2026-10-27.json");
    // Only the first 16 bytes are shown on failure, which keeps the 300002-byte case out of the
    // log.
    ASSERT_EQ(r.ok(), c.ok) << testing::PrintToString(c.bytes.substr(0, 16));
    if (c.ok) EXPECT_EQ(*r, c.bytes);
    else EXPECT_NE(r.error().find("is not UTF-8 text"), std::string::npos) << r.error();
  }
}

// The bytes go to the .tmp name first and take the final name only once written, so a failed write
// does not damage the backup already there.
TEST(Backups, FailedWriteLeavesTheEarlierBackupAndOnlyATemporaryFile) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  ASSERT_TRUE(trelvik::write_backup_body(data.path(), "2026-10-27", "good").ok());
  // A folder in the temporary file's place makes the write fail.
  fs::create_directories(dir / "trelvik-2026-10-27.json.tmp");
  auto r = trelvik::write_backup_body(data.path(), "2026-10-27", "lost");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("trelvik-2026-10-27.json.tmp"), std::string::npos) << r.error();
  EXPECT_EQ(read_file(dir / "trelvik-2026-10-27.json"), "good");
  EXPECT_EQ(trelvik::list_backups_body(data.path()), std::vector<std::string>{"trelvik-2026-10-27.json"});
}

// A link in the backup folder must not lead a read or a write to a file
// outside it.
TEST(Backups, ReadAndWriteNeverGoThroughALink) {
  TempDir data;
  TempDir elsewhere;
  fs::path dir = data.path() / "backups";
  fs::create_directories(dir);
  const fs::path secret = elsewhere.path() / "secret.txt";
  write_file(secret, "not a backup");

  fs::create_symlink(secret, dir / "trelvik-2026-10-27.json");
  auto r = trelvik::read_backup_body(data.path(), "trelvik-2026-10-27.json");
  ASSERT_FALSE(r.ok()) << *r;
  EXPECT_EQ(r.error(), "cannot read " + (dir / "trelvik-2026-10-27.json").string() +
                           ": it is a symbolic link, and backups are read only from files in the backup folder");
  EXPECT_TRUE(trelvik::list_backups_body(data.path()).empty()) << "what cannot be read is not offered";

  // A planted link does not make a write fail; a real file ends up under the final name. The
  // second case matters because opening a link to nothing for writing could create made.txt at its
  // target.
  struct Case {
    const char* why;
    std::string link;  // the name in the folder that is a link
    fs::path target;
  } cases[] = {
      {"a link under the temporary name", "trelvik-2026-10-28.json.tmp", secret},
      {"a link to nothing under the temporary name", "trelvik-2026-10-29.json.tmp", elsewhere.path() / "made.txt"},
      {"a link under the final name", "trelvik-2026-10-30.json", secret},
  };
  for (const Case& c : cases) {
    fs::create_symlink(c.target, dir / c.link);
    // The prefix trelvik- is 8 characters and a date 10, so trelvik-2026-10-28.json.tmp gives
    // 2026-10-28, and a name without .tmp works the same way.
    std::string date = c.link.substr(8, 10);
    auto w = trelvik::write_backup_body(data.path(), date, "fresh " + date);
    ASSERT_TRUE(w.ok()) << c.why << ": " << w.error();
    fs::path written = dir / ("trelvik-" + date + ".json");
    // symlink_status looks at the entry itself. Plain is_regular_file would follow a link left at
    // the final name to the secret file, which is regular, and pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written))) << c.why;
    EXPECT_EQ(*trelvik::read_backup_body(data.path(), written.filename().string()), "fresh " + date) << c.why;
    // exists on a plain path is false for a link to nothing, so the check goes through
    // symlink_status to catch a leftover link as well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / ("trelvik-" + date + ".json.tmp")))) << c.why;
    EXPECT_EQ(read_file(secret), "not a backup") << c.why;
    EXPECT_FALSE(fs::exists(elsewhere.path() / "made.txt")) << c.why;
  }
}

// A FIFO under a backup's name would block the reading thread until someone
// writes to it; a folder that is a link would put the backups anywhere.
TEST(Backups, OnlyRegularFilesInAFolderOfItsOwn) {
  TempDir data;
  fs::path dir = data.path() / "backups";
  write_file(dir / "trelvik-2026-10-27.json", "real");
  ASSERT_EQ(::mkfifo((dir / "trelvik-2026-10-28.json").c_str(), 0600), 0);
  EXPECT_EQ(trelvik::list_backups_body(data.path()), (std::vector<std::string>{"trelvik-2026-10-27.json"}));
  // Answers at once (no writer is ever coming) instead of waiting.
  auto fifo = trelvik::read_backup_body(data.path(), "trelvik-2026-10-28.json");
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error(), "cannot read " + (dir / "trelvik-2026-10-28.json").string() +
                              ": it is not a regular file, and backups are read only from files in the backup folder");

  TempDir elsewhere;
  write_file(elsewhere.path() / "trelvik-2026-10-01.json", "someone else's");
  fs::path linked = data.path() / "linked";
  fs::create_directories(linked);
  fs::create_directory_symlink(elsewhere.path(), linked / "backups");
  // Reading and writing refuse for the same reason and differ only in what they put before it;
  // listing and the latest name simply answer that there is nothing.
  const std::string why = (linked / "backups").string() +
                          " is a symbolic link, and backups are kept only in a folder of the data folder's own";
  EXPECT_TRUE(trelvik::list_backups_body(linked).empty());
  EXPECT_EQ(trelvik::last_backup_body(linked), std::nullopt);
  auto r = trelvik::read_backup_body(linked, "trelvik-2026-10-01.json");
  ASSERT_FALSE(r.ok()) << *r;
  EXPECT_EQ(r.error(), "cannot read " + (linked / "backups" / "trelvik-2026-10-01.json").string() + ": " + why);
  auto w = trelvik::write_backup_body(linked, "2026-10-02", "x");
  ASSERT_FALSE(w.ok()) << *w;
  EXPECT_EQ(w.error(), "cannot write the backup: " + why);
  EXPECT_EQ(names_in(elsewhere.path()), (std::vector<std::string>{"trelvik-2026-10-01.json"}));
}

// Schedules, notes and summaries are for their owner's eyes only.
TEST(Backups, FolderAndFilesAreTheOwnersAlone) {
  TempDir data;
  auto w = trelvik::write_backup_body(data.path(), "2026-10-27", "x");
  ASSERT_TRUE(w.ok()) << w.error();
  struct stat st {};
  ASSERT_EQ(::stat((data.path() / "backups").c_str(), &st), 0);
  // 07777 drops the file type bits and keeps the permission bits with setuid, setgid and sticky,
  // so the mode has to match exactly.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(w->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The three tests narrow in turn: in each row a dated name is readable, and a readable name is a
// backup name. The first asks for the prefix, in lower case, and the .json end; readable also
// refuses a space; dated wants nothing but a full date between them, so a safety copy with its
// time is not dated and retention passes it by.
TEST(Backups, NameTests) {
  struct Case {
    const char* name;
    bool backup, dated, readable;
  } cases[] = {
      {"trelvik-2026-10-27.json", true, true, true},  {"trelvik-.json", true, false, true},
      {"trelvik-notes.json", true, false, true},      {"trelvik-2026-10-27-101500.json", true, false, true},
      {"trelvik-a b.json", true, false, false},       {"trelvik-2026-10-27.json.tmp", false, false, false},
      {"trelvik-2026-1-27.json", true, false, true},  {"Trelvik-2026-10-27.json", false, false, false},
      {"trelvik-2026-10-2x.json", true, false, true}, {"kobu-2026-10-27.json", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trelvik::is_backup_name(c.name), c.backup) << c.name;
    EXPECT_EQ(trelvik::is_dated_backup_name(c.name), c.dated) << c.name;
    EXPECT_EQ(trelvik::is_readable_backup_name(c.name), c.readable) << c.name;
  }
}

}  // namespace
