/*
 * Checks the schema migrations and the component that applies them, on real SQLite files in
 * temporary folders. The database tests prepare a file where they need an earlier state, send load
 * to a component, and read the outcome with select or over a direct connection. Load has to come
 * before select, since a connection string whose load failed is refused. Applied migrations are
 * recorded with a checksum of their text, which is why the texts themselves are pinned down first.
 * The last test needs no file and asks only which features the SQLite library has.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "components/sql/database.hpp"
#include "components/sql/migrator.hpp"
#include "components/sql/sql_component.hpp"
#include "lib/migrations.hpp"
#include "sql_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::Direct;
using testing_support::TempDir;
using json = nlohmann::json;

// The loop variable is unsigned so that a byte such as 0xd5 prints as "d5"; a signed char would be
// widened to a negative int and print more than two digits. The buffer holds two digits and the
// terminating zero.
std::string hex(const std::string& bytes) {
  std::string out;
  char buf[3];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// Load compares the recorded checksum with that of the present text, so even one more blank in an
// applied migration makes existing databases refuse to load. A schema change therefore goes into a
// new migration, with a new row here and new counts in the tests below.
TEST(SqlMigrations, TextsAreFixedToTheByte) {
  // Digests taken with a separate SHA-384 tool over the texts as shipped; a
  // database made by an earlier build records exactly these.
  struct Case {
    long long version;
    const char* description;
    std::size_t size;
    const char* sha384;
  } cases[] = {
      {1, "initial schema", 1393,
       "d5a9dc92b083bdae361b65a0c20ddaf19517719755979fed93307ef2f118b9b67dfa984d9f1b332a7d5edd27f3cca0c6"},
      {2, "links", 294,
       "cb8a58e3233303e0dd20c04e280a9fd6011a970f9da3ce94f16da9676c542ccd82fad6483a32f7b0e392a39273b1e45c"},
      {3, "done and summaries per occurrence", 164,
       "5e4c017e69af947bf76baf8ead4ee88e2836d1ee7b2c46391bb235a219de05e3098d850544fcaedda8768e8180c9f3ce"},
      {4, "own reminders and notes", 360,
       "6b8c76eae350fbb07317d1983ab36b2259f85d01f157b614a1819bd8d6c961f6ae0ec34e26d928ab95c07acab3e69be6"},
  };
  auto ms = trelvik::schema_migrations();
  // Has to stop the test on a mismatch, because the loop uses the index of one list to read the
  // other.
  ASSERT_EQ(ms.size(), std::size(cases));
  for (std::size_t i = 0; i < ms.size(); ++i) {
    const auto& m = ms[i];
    const Case& c = cases[i];
    EXPECT_EQ(m.version, c.version);
    EXPECT_EQ(m.description, c.description);
    EXPECT_EQ(m.sql.size(), c.size) << m.version;
    std::string sum = sql::migration_checksum(m.sql);
    // The checksum is raw bytes, 384 / 8 = 48 of them, and becomes 96 characters only through
    // hex().
    EXPECT_EQ(sum.size(), 48u);
    EXPECT_EQ(hex(sum), c.sha384) << m.version;
    // Layout: a leading line feed, lines indented by 12 or 16, 8 blanks at the end.
    std::string text(m.sql);
    ASSERT_TRUE(text.starts_with("\n"));
    ASSERT_TRUE(text.ends_with("\n        "));
    // Drops the leading line feed and the 8 closing blanks, 9 characters in all. The last line
    // feed stays, and getline yields no empty line after it.
    std::istringstream lines(text.substr(1, text.size() - 9));
    for (std::string line; std::getline(lines, line);) {
      // An empty or blank line gives npos here, so it fails the check as well.
      std::size_t indent = line.find_first_not_of(' ');
      EXPECT_TRUE(indent == 12 || indent == 16) << m.version << ": [" << line << "]";
    }
  }
  auto map = trelvik::app_migrations();
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first, "sqlite:trelvik.db");
  EXPECT_EQ(map.begin()->second.size(), 4u);
}

TEST(SqlMigrations, FreshLoadCreatesTheSchemaAndFourRecords) {
  TempDir dir;
  // None of these folders exists, so load has to create the whole path before it can open the
  // file.
  fs::path data = dir.path() / "not" / "yet" / "there";
  {
    sql::SqlComponent c(data, trelvik::app_migrations());
    auto a = call(c, "load", {{"db", "sqlite:trelvik.db"}});
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value, "sqlite:trelvik.db");
  }
  Direct db(data / "trelvik.db");
  // The filter leaves out SQLite's internal objects, such as the indexes it makes for keys. It
  // does not catch _migrations, which lacks the sqlite prefix.
  auto objects = db.rows("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
  std::vector<std::vector<std::string>> expected{{"index", "idx_events_schedule"},
                                                 {"index", "idx_events_source_key"},
                                                 {"table", "_migrations"},
                                                 {"table", "events"},
                                                 {"table", "links"},
                                                 {"table", "notes"},
                                                 {"table", "schedules"},
                                                 {"table", "settings"}};
  EXPECT_EQ(objects, expected);
  // WAL mode is stored in the database file, so a new connection sees what load has set.
  EXPECT_EQ(db.scalar("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.scalar("PRAGMA page_size"), "4096");

  std::vector<std::string> event_columns;
  for (auto& r : db.rows("SELECT name FROM pragma_table_info('events')")) event_columns.push_back(r[0]);
  EXPECT_EQ(event_columns,
            (std::vector<std::string>{"id", "schedule_id", "title", "start", "end", "all_day", "recurrence", "location",
                                      "note", "url", "tags", "exceptions", "source_key", "created_at", "updated_at",
                                      "done", "summaries", "remind_min"}));

  // The run time differs from run to run, so SQL reduces it to a comparison that gives "1". The
  // checksum is read as length and as hex text because rows() returns columns as C strings, which
  // would end at a zero byte.
  auto records = db.rows(
      "SELECT version, description, success, length(checksum), hex(checksum), execution_time >= 0 "
      "FROM _migrations ORDER BY version");
  ASSERT_EQ(records.size(), 4u);
  auto ms = trelvik::schema_migrations();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i][0], std::to_string(ms[i].version));
    EXPECT_EQ(records[i][1], ms[i].description);
    EXPECT_EQ(records[i][2], "1");
    EXPECT_EQ(records[i][3], "48");
    // SQLite's hex() writes capital letters while the helper above writes small ones.
    std::string upper = hex(sql::migration_checksum(ms[i].sql));
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(records[i][4], upper);
    EXPECT_EQ(records[i][5], "1") << "execution time recorded";
  }
}

TEST(SqlMigrations, DatabaseAtVersionThreeGainsRemindersAndNotes) {
  TempDir dir;
  fs::path file = dir.path() / "trelvik.db";
  {
    Direct db(file);
    // Applies versions 1 to 3 only, so the rows inserted next are already there when load brings
    // version 4.
    ASSERT_TRUE(sql::apply_migrations(db.get(), trelvik::schema_migrations().first(3)).ok());
    db.exec("INSERT INTO schedules (id, name, color, created_at) VALUES ('s', 'S', '#fff', 'c')");
    db.exec(
        "INSERT INTO events (id, schedule_id, title, start, end, created_at, updated_at) "
        "VALUES ('e', 's', 'E', 'a', 'b', 'c', 'u')");
  }
  sql::SqlComponent c(dir.path(), trelvik::app_migrations());
  ASSERT_TRUE(call(c, "load", {{"db", "sqlite:trelvik.db"}}).ok);
  auto rows = call(c, "select", {{"db", "sqlite:trelvik.db"}, {"query", "SELECT id, done, remind_min FROM events"}});
  ASSERT_TRUE(rows.ok) << rows.value;
  // The insert named neither column, so both values come from the schema. The "[]" is text held in
  // the column, not a JSON array.
  EXPECT_EQ(rows.value, json::parse(R"([{"id":"e","done":"[]","remind_min":null}])"));
  auto notes = call(c, "select", {{"db", "sqlite:trelvik.db"}, {"query", "SELECT count(*) AS n FROM notes"}});
  EXPECT_EQ(notes.value, json::parse(R"([{"n":0}])"));
  auto versions = call(c, "select", {{"db", "sqlite:trelvik.db"}, {"query", "SELECT version FROM _migrations"}});
  EXPECT_EQ(versions.value.size(), 4u);
}

TEST(SqlMigrations, LoadRefusesAFailedUnknownOrChangedRecord) {
  struct Case {
    const char* what;
    std::string sql;  // run on a database migrated to version 2
    const char* error_part;
  } cases[] = {
      {"failed", "UPDATE _migrations SET success = FALSE WHERE version = 2", "migration 2 is recorded as failed"},
      {"unknown",
       "INSERT INTO _migrations (version, description, success, checksum, execution_time) "
       "VALUES (9, 'later', TRUE, x'00', 1)",
       "migration 9 is recorded in this database but is not known"},
      {"changed", "", "migration 2 (links) was changed after it was applied"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    {
      Direct db(dir.path() / "trelvik.db");
      // A copy of the first two entries, so that one can be altered without touching the shared
      // list.
      std::vector<sql::Migration> first(trelvik::schema_migrations().begin(), trelvik::schema_migrations().begin() + 2);
      // Declared outside the if so that the text lives until apply_migrations has run, even if the
      // migration holds only a view of it.
      std::string changed_text;
      if (std::string(c.what) == "changed") {
        // The same statements with one more blank.
        changed_text = std::string(first[1].sql) + " ";
        first[1].sql = changed_text;
      }
      // In the "changed" case this records the checksum of the altered text, which then differs
      // from the one the component computes from its own text for version 2.
      ASSERT_TRUE(sql::apply_migrations(db.get(), first).ok());
      if (!c.sql.empty()) db.exec(c.sql);
    }
    sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
    auto a = call(comp, "load", {{"db", "sqlite:trelvik.db"}});
    ASSERT_FALSE(a.ok) << c.what;
    EXPECT_NE(a.value.get<std::string>().find(c.error_part), std::string::npos) << a.value;
    // Refused before anything ran: no later migration was applied.
    Direct db(dir.path() / "trelvik.db");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'notes'"), "0") << c.what;
    // And the refusal holds on every load.
    EXPECT_FALSE(call(comp, "load", {{"db", "sqlite:trelvik.db"}}).ok) << c.what;
  }
}

// Each migration takes effect as a whole or not at all: the first stays applied when the second
// fails, and the next load goes on from there.
TEST(SqlMigrations, AFailedMigrationLeavesNothingAndIsRetried) {
  TempDir dir;
  const std::string conn = "sqlite:t.db";
  sql::MigrationMap map{{conn,
                         {{1, "one", "CREATE TABLE a (x);"},
                          {2, "two", "CREATE TABLE b (y); INSERT INTO b VALUES (1); CREATE TABLE c (z);"}}}};
  // Stays open beside the component for the whole test, so it sees only what has been committed.
  Direct outside(dir.path() / "t.db");
  outside.exec("CREATE TABLE c (already)");  // makes migration 2 fail half-way

  sql::SqlComponent comp(dir.path(), map);
  auto first = call(comp, "load", {{"db", conn}});
  ASSERT_FALSE(first.ok);
  EXPECT_EQ(first.value, "migration 2 (two) failed: table c already exists");
  EXPECT_EQ(outside.scalar("SELECT group_concat(version) FROM _migrations"), "1");
  // Table b was created before the statement that failed, so its absence shows that the migration
  // was rolled back.
  EXPECT_EQ(outside.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'b'"), "0");
  EXPECT_FALSE(call(comp, "select", {{"db", conn}, {"query", "SELECT 1"}}).ok);

  outside.exec("DROP TABLE c");
  // Runs only migration 2. Running the first again would fail, as table a exists by now.
  auto second = call(comp, "load", {{"db", conn}});
  ASSERT_TRUE(second.ok) << second.value;
  EXPECT_EQ(outside.scalar("SELECT group_concat(version) FROM _migrations"), "1,2");
  EXPECT_EQ(outside.scalar("SELECT count(*) FROM b"), "1");
}

TEST(SqlMigrations, AnExistingFileKeepsItsJournalMode) {
  TempDir dir;
  {
    Direct db(dir.path() / "trelvik.db");
    // Creating a table writes the first page, so load meets an existing database and not an empty
    // file, which it would switch to WAL.
    db.exec("PRAGMA journal_mode = DELETE; CREATE TABLE keep (x)");
  }
  sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
  ASSERT_TRUE(call(comp, "load", {{"db", "sqlite:trelvik.db"}}).ok);
  auto mode = call(comp, "select", {{"db", "sqlite:trelvik.db"}, {"query", "PRAGMA journal_mode"}});
  EXPECT_EQ(mode.value, json::parse(R"([{"journal_mode":"delete"}])"));
  auto settings = call(comp, "select",
                       {{"db", "sqlite:trelvik.db"},
                        {"query",
                         "SELECT (SELECT foreign_keys FROM pragma_foreign_keys) AS fk, "
                         "(SELECT synchronous FROM pragma_synchronous) AS sync, "
                         "(SELECT temp_store FROM pragma_temp_store) AS temp"}});
  // FULL is 2, FILE is 1.
  EXPECT_EQ(settings.value, json::parse(R"([{"fk":1,"sync":2,"temp":1}])"));
}

TEST(SqlMigrations, LibraryFeaturesAreChecked) {
  auto deny = [](std::initializer_list<std::string_view> names) {
    // The returned predicate keeps only a view of the names, whose array ends with the full
    // expression. Use it within the same statement, as the calls below do.
    return [names](const sql::Feature& f) {
      for (auto n : names) {
        if (f.label == n) return false;
      }
      return true;
    };
  };
  // The flag decides which features count. With true, a lacking STAT4 is not reported; with false,
  // a lacking FTS5 is not.
  EXPECT_EQ(sql::missing_features(deny({"FTS5", "STAT4", "R-Tree"}), true),
            (std::vector<std::string>{"FTS5", "R-Tree"}));
  EXPECT_EQ(sql::missing_features(deny({"FTS5", "STAT4"}), false), (std::vector<std::string>{"STAT4"}));
  EXPECT_TRUE(sql::missing_features(deny({}), true).empty());
  // Asks the SQLite library this test is linked with, not a made-up predicate.
  auto here = sql::check_library();
  EXPECT_TRUE(here.ok()) << here.error();
}

}  // namespace
