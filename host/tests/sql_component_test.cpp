/*
 * Drives the SQL component through its load, select, execute and close commands against SQLite
 * files in temporary folders, and compares the JSON answers and error texts with what a caller
 * should get. The fixture loads the main database before a test body runs, and its helpers turn a
 * query and its values into command arguments. A database must be loaded before statements can use
 * it, so tests about loading itself build their own component. Where it matters what was really
 * committed, or who waits for whom, a second connection opens the same file. The row decoder and
 * the statement cache are also tested directly, without a component.
 */
#include "components/sql/sql_component.hpp"
#include "components/sql/statement_cache.hpp"
#include "components/sql/values.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "lib/migrations.hpp"
#include "shell/utf8_json.hpp"
#include "sql_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing_support::Answer;
using testing_support::call;
using testing_support::Direct;
using testing_support::start;
using testing_support::TempDir;
using testing_support::wait;
using testing_support::write_file;

// The part after "sqlite:" is a file name inside the component's data folder, so tests that go
// round the component open dir.path() / "trelvik.db".
constexpr const char* kDb = "sqlite:trelvik.db";

// The program's databases and a second one without migrations.
sql::MigrationMap test_databases() {
  // Indexing alone inserts the key with an empty value, which is enough for the name to be
  // accepted by load. The error text for an unknown database lists both keys.
  sql::MigrationMap map = trelvik::app_migrations();
  map["sqlite:second.db"];
  return map;
}

class SqlComponentTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests can take a loaded database for
  // granted.
  void SetUp() override {
    Answer a = call(comp, "load", {{"db", kDb}});
    ASSERT_TRUE(a.ok) << a.value;
  }
  // The first element of values belongs to $1, the second to $2. The default is an empty array
  // rather than null, so a query without parameters still sends a list.
  Answer select(const std::string& q, json values = json::array()) {
    return call(comp, "select", {{"db", kDb}, {"query", q}, {"values", std::move(values)}});
  }
  Answer execute(const std::string& q, json values = json::array()) {
    return call(comp, "execute", {{"db", kDb}, {"query", q}, {"values", std::move(values)}});
  }
  // Takes a list of objects with a query and optional values. A single item needs three opening
  // braces at the call: the list, the object, and its key and value pair.
  Answer batch(json items) { return call(comp, "execute", {{"db", kDb}, {"batch", std::move(items)}}); }
  // Gives the whole answer, such as [{"ids":"a,b"}], not the bare text. The inner ORDER BY keeps
  // the result independent of insertion order; for an empty table group_concat yields NULL. The
  // table name is pasted into the SQL, so pass fixed names.
  json ids(const std::string& table) {
    return select("SELECT group_concat(id, ',') AS ids FROM (SELECT id FROM " + table + " ORDER BY id)").value;
  }
  // Returns void because ASSERT_TRUE needs that. A failed insert is recorded and ends this helper,
  // but the calling test runs on.
  void add_schedule(const std::string& id) {
    Answer a = execute("INSERT INTO schedules (id, name, color, created_at) VALUES ($1, $2, '#000', 'now')",
                       {id, "Schedule " + id});
    ASSERT_TRUE(a.ok) << a.value;
  }

  // Must stay declared before comp: members are initialised in declaration order and comp takes
  // dir.path(). Destruction runs the other way, so the component is gone before the folder object.
  TempDir dir;
  sql::SqlComponent comp{dir.path(), test_databases()};
};

TEST_F(SqlComponentTest, BindsByJsonTypeAndDecodesByDeclaredType) {
  // Column n has no declared type on purpose: its values have to be decoded by how they are
  // stored, while the others follow their declaration.
  ASSERT_TRUE(execute("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n, big BIGINT, flag BOOLEAN)").ok);
  // A value goes in, is converted by the column's affinity and comes out by the declared type. So
  // 7 in a TEXT column returns as "7", and "abc" in a BLOB column as the bytes 97, 98, 99. The
  // value 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating
  // point would show.
  struct Case {
    const char* column;
    json in;
    json out;
  } cases[] = {
      {"i", 42, 42},
      {"i", "12", 12},      // numeric text becomes a number in an INTEGER column
      {"i", "abc", "abc"},  // other text stays text: nothing is lost
      {"i", 1.5, 1.5},
      {"i", true, 1},
      {"r", 2.5, 2.5},
      {"r", 3, 3.0},
      {"s", "Пн ✓ \"q\"", "Пн ✓ \"q\""},
      {"s", 7, "7"},
      {"s", nullptr, nullptr},
      {"b", "abc", json::array({97, 98, 99})},
      {"n", 5, 5},
      {"n", "x", "x"},
      {"n", 0.25, 0.25},
      {"big", 9007199254740993LL, 9007199254740993LL},
      {"flag", false, 0},
  };
  for (const Case& c : cases) {
    // Leaves one row per case, so row 0 below is the one just written.
    ASSERT_TRUE(execute("DELETE FROM t").ok);
    Answer w = execute(std::string("INSERT INTO t (") + c.column + ") VALUES ($1)", {c.in});
    ASSERT_TRUE(w.ok) << w.value;
    Answer r = select(std::string("SELECT ") + c.column + " FROM t");
    ASSERT_TRUE(r.ok) << r.value;
    ASSERT_EQ(r.value.size(), 1u);
    const json& got = r.value[0][c.column];
    // The JSON library treats 3 and 3.0 as equal, so the REAL case with input 3 checks the value
    // and not how the number is written.
    EXPECT_EQ(got, c.out) << c.column << " <- " << c.in.dump() << " gave " << got.dump();
    EXPECT_EQ(got.is_string(), c.out.is_string()) << c.column << " " << c.in.dump();
  }
  // Bytes stored by SQL, and a value without a declared type (a pragma's).
  ASSERT_TRUE(execute("INSERT INTO t (b, n) VALUES (x'00ff10', x'01')").ok);
  // The row of the last loop case is still in the table; its b is NULL, so the WHERE clause leaves
  // it out. Column n has no type to go by, and its stored blob x'01' comes back as the list [1].
  EXPECT_EQ(select("SELECT b, n FROM t WHERE b IS NOT NULL AND typeof(b) = 'blob' AND length(b) = 3").value,
            json::parse(R"([{"b":[0,255,16],"n":[1]}])"));
  EXPECT_EQ(select("PRAGMA quick_check").value, json::parse(R"([{"quick_check":"ok"}])"));
  // Of two columns with one name the later wins, as an object built in column order would have it.
  EXPECT_EQ(select("SELECT 1 AS z, 2 AS a, 3 AS z").value, json::parse(R"([{"a":2,"z":3}])"));
  // Text that is not UTF-8, characters JSON must escape, an odd name and the lowest integer.
  EXPECT_EQ(select("SELECT CAST(x'41ff42' AS TEXT) AS bad, 'a\"b\\' || char(10, 1) AS esc, 1 AS \"q\"\"k\", "
                   "-9223372036854775808 AS lo")
                .value,
            json::parse(R"([{"bad":"A\ufffdB","esc":"a\"b\\\n\u0001","q\"k":1,"lo":-9223372036854775808}])"));
  // A NUL is a character of a text, bad bytes beside it or not, and of a
  // text column's bytes that are UTF-8.
  ASSERT_TRUE(execute("INSERT INTO t (s) VALUES (x'610062')").ok);
  // TEXT affinity does not convert a blob, so s still holds the blob 61 00 62 and the comparison
  // with a blob literal finds it. The declared type then makes it a text, "a", NUL, "b".
  EXPECT_EQ(select("SELECT 'x' || char(0) || 'y' AS nul, CAST(x'00ff00' AS TEXT) AS both, s FROM t WHERE s = x'610062'")
                .value,
            json::parse(R"([{"nul":"x\u0000y","both":"\u0000\ufffd\u0000","s":"a\u0000b"}])"));
}

// Rows are written in parts of about a page piece: an answer of many parts
// reads back whole, in both forms.
TEST_F(SqlComponentTest, ALongAnswerReadsBackWholeInBothForms) {
  const std::string q =
      "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 6000) "
      "SELECT i, 'ёж ' || i AS t FROM r";
  for (const char* form : {"objects", "columns"}) {
    Answer a = call(comp, "select", {{"db", kDb}, {"query", q}, {"form", form}});
    ASSERT_TRUE(a.ok) << a.value;
    const json& rows = std::string(form) == "objects" ? a.value : a.value["rows"];
    ASSERT_EQ(rows.size(), 6000u) << form;
    // The first, middle and last row: a part lost, repeated or joined wrongly before them would
    // shift the later ones.
    for (std::size_t k : {0u, 2999u, 5999u}) {
      // The recursion starts at 1 while the rows are indexed from 0, so row 2999 must hold 3000
      // and "ёж 3000".
      json want = std::string(form) == "objects" ? json{{"i", k + 1}, {"t", "ёж " + std::to_string(k + 1)}}
                                                 : json::array({k + 1, "ёж " + std::to_string(k + 1)});
      EXPECT_EQ(rows[k], want) << form << " " << k;
    }
  }
}

TEST_F(SqlComponentTest, CompactFormGivesColumnsOnceAndRowsAsLists) {
  ASSERT_TRUE(execute("CREATE TABLE c (id INTEGER, name TEXT, b BLOB)").ok);
  ASSERT_TRUE(execute("INSERT INTO c VALUES (1, 'ёлка', x'00ff'), (2, NULL, NULL)").ok);
  auto compact = [&](const std::string& q) {
    return call(comp, "select", {{"db", kDb}, {"query", q}, {"form", "columns"}});
  };
  // A query that finds no rows answers with empty columns too, so a caller cannot learn the names
  // from it. Several statements in one query share one header and their rows are joined in
  // statement order.
  struct Case {
    const char* query;
    const char* answer;
  } cases[] = {
      // Values are decoded as in the object form, in the statement's column order.
      {"SELECT name, id, b FROM c ORDER BY id",
       R"({"columns":["name","id","b"],"rows":[["ёлка",1,[0,255]],[null,2,null]]})"},
      // Repeated names stay, each with its own value.
      {"SELECT 1 AS z, 2 AS a, 3 AS z", R"({"columns":["z","a","z"],"rows":[[1,2,3]]})"},
      {"SELECT * FROM c WHERE id > 5", R"({"columns":[],"rows":[]})"},
      {"SELECT id FROM c WHERE id = 1; SELECT id FROM c WHERE id = 2", R"({"columns":["id"],"rows":[[1],[2]]})"},
  };
  for (const Case& c : cases) {
    Answer a = compact(c.query);
    ASSERT_TRUE(a.ok) << c.query << ": " << a.value;
    EXPECT_EQ(a.value, json::parse(c.answer)) << c.query;
  }
  // One list of columns cannot describe rows of id and rows of name, so the call is rejected as a
  // whole instead of answering with the first statement's rows.
  Answer mixed = compact("SELECT id FROM c; SELECT name FROM c");
  EXPECT_FALSE(mixed.ok);
  EXPECT_EQ(mixed.value, "the statements of a compact select give different columns");
  Answer bad = call(comp, "select", {{"db", kDb}, {"query", "SELECT 1"}, {"form", "rows"}});
  EXPECT_EQ(bad.value, "invalid args `form` for command `select`: expected \"objects\" or \"columns\", got \"rows\"");
}

TEST_F(SqlComponentTest, ParametersAreNumberedNotPositional) {
  // $2 stands first in the SQL but still takes the second value: with "a" and "b", second is "b"
  // and first is "a". $1 is used twice and needs one value.
  Answer a = select("SELECT $2 AS second, $1 AS first, $1 || $2 AS both", {"a", "b"});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, json::parse(R"([{"second":"b","first":"a","both":"ab"}])"));
  // Beside $n a bare ? would take whichever place its first use gives it.
  struct Case {
    const char* query;
    const char* name;
  } others[] = {{"SELECT $2, ?, $1", "?"}, {"SELECT ?2, $1", "?"}, {"SELECT :a", ":a"}, {"SELECT $0", "$0"}};
  for (const Case& c : others) {
    a = select(c.query, {"a", "b"});
    // Two values are passed even to "SELECT :a", which has one parameter. The expected text shows
    // that the spelling of a parameter is reported ahead of a wrong count.
    EXPECT_EQ(a.value, std::string("unsupported parameter ") + c.name + ": use $1, $2, … for the values") << c.query;
  }
}

TEST_F(SqlComponentTest, ExecuteAnswersRowsAffectedAndLastId) {
  // An INTEGER PRIMARY KEY is the rowid itself, so the last insert id in the answers equals the id
  // of the newest row.
  ASSERT_TRUE(execute("CREATE TABLE n (id INTEGER PRIMARY KEY, v)").ok);
  // The answer is a pair of rows affected and last insert id: three rows with ids 1 to 3 give
  // [3,3].
  EXPECT_EQ(execute("INSERT INTO n (v) VALUES ($1), ($2), ($3)", {1, 2, 3}).value, json::array({3, 3}));
  // Of the values 1, 2, 3 two are at least 2, so two rows change. An update inserts nothing, and
  // the last id stays 3.
  EXPECT_EQ(execute("UPDATE n SET v = v + 1 WHERE v >= $1", {2}).value, json::array({2, 3}));
  // A statement that changes nothing reports 0, not the previous count.
  EXPECT_EQ(execute("CREATE TABLE other (x)").value, json::array({0, 3}));
  EXPECT_EQ(execute("DELETE FROM n WHERE v > 100").value, json::array({0, 3}));
}

TEST_F(SqlComponentTest, ForeignKeysCascadeAndAreEnforced) {
  add_schedule("s1");
  add_schedule("s2");
  const char* insert =
      "INSERT INTO events (id, schedule_id, title, start, end, created_at, updated_at) "
      "VALUES ($1, $2, 't', '2026-03-02T09:00', '2026-03-02T10:00', 'c', 'u')";
  ASSERT_TRUE(execute(insert, {"e1", "s1"}).ok);
  ASSERT_TRUE(execute(insert, {"e2", "s1"}).ok);
  ASSERT_TRUE(execute(insert, {"e3", "s2"}).ok);
  // No schedule has this id. The insert fails only while foreign keys are enforced on the
  // connection, which SQLite decides per connection, not per file.
  Answer orphan = execute(insert, {"e4", "missing"});
  ASSERT_FALSE(orphan.ok);
  EXPECT_EQ(orphan.value, "FOREIGN KEY constraint failed");

  Answer del = execute("DELETE FROM schedules WHERE id = $1", {"s1"});
  ASSERT_TRUE(del.ok);
  // Events e1 and e2 go with their schedule through the cascade, but SQLite's change count leaves
  // out rows removed by foreign key actions.
  EXPECT_EQ(del.value[0], 1) << "only the schedule row itself counts";
  EXPECT_EQ(ids("events"), json::parse(R"([{"ids":"e3"}])"));
}

TEST_F(SqlComponentTest, BadInputRejectsAndTheConnectionStaysUsable) {
  // The nested braces are read by the JSON library: a list of pairs that start with a string
  // becomes an object, so {{{"a", 1}}} is a list holding one object. A list inside the list is
  // spelled with json::array to avoid that rule.
  struct Case {
    const char* command;
    json args;
    std::string error;  // exact text, or a part of it when `part`
    bool part;
  } cases[] = {
      {"select", {{"db", kDb}, {"query", "SELEC 1"}}, "near \"SELEC\": syntax error", false},
      {"select", {{"db", kDb}, {"query", "SELECT * FROM nope"}}, "no such table: nope", false},
      {"select",
       {{"db", kDb}, {"query", "SELECT $1, $2"}, {"values", {1}}},
       "wrong number of values: the statement takes 2, 1 was given",
       false},
      {"execute",
       {{"db", kDb}, {"query", "SELECT $1"}, {"values", {1, 2}}},
       "wrong number of values: the statement takes 1, 2 were given",
       false},
      {"execute",
       {{"db", kDb}, {"query", "SELECT $1"}, {"values", {{{"a", 1}}}}},
       "cannot bind value 1: it is an object",
       true},
      {"execute",
       {{"db", kDb}, {"query", "SELECT $1"}, {"values", {json::array({1})}}},
       "cannot bind value 1: it is an array",
       true},
      {"select", {{"db", kDb}, {"query", "SELECT :name"}, {"values", {1}}}, "unsupported parameter :name", true},
      {"select",
       {{"db", kDb}, {"query", "SELECT 1"}, {"values", "x"}},
       "invalid args `values` for command `select`: invalid type: string \"x\", expected a sequence",
       false},
      {"select",
       {{"db", kDb}},
       "invalid args `query` for command `select`: command select missing required key query",
       false},
      {"execute", {{"db", kDb}, {"query", "BEGIN"}}, "a transaction cannot stay open after a call", true},
      {"execute", {{"db", kDb}, {"query", "BEGIN; SELEC"}}, "near \"SELEC\": syntax error", false},
      {"select", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}, "database sqlite:other.db is not loaded", false},
      {"load", {{"db", "postgres://host/db"}}, "unsupported connection string \"postgres://host/db\"", true},
      {"load", {{"db", "sqlite:../outside.db"}}, "must name a file inside the data folder", true},
      {"load", {{"db", "sqlite:/etc/x.db"}}, "must name a file inside the data folder", true},
      {"load", {{"db", "sqlite:"}}, "names no database file", true},
      {"load",
       {{"db", "sqlite:other.db"}},
       "database sqlite:other.db is not one of this program's databases (sqlite:second.db, sqlite:trelvik.db)",
       false},
      {"load",
       {{"db", 5}},
       "invalid args `db` for command `load`: invalid type: integer `5`, expected a string",
       false},
      {"vacuum", json::object(), "Command plugin:sql|vacuum not found", false},
      {"execute", {{"db", kDb}, {"query", "SELECT 1"}, {"batch", json::array()}}, "not both", true},
      {"execute", {{"db", kDb}, {"batch", "x"}}, "invalid args `batch` for command `execute`: invalid type", true},
      {"execute", {{"db", kDb}, {"batch", {{{"values", {1}}}}}}, "item 0: missing `query`", true},
      {"execute", {{"db", kDb}, {"batch", {{{"query", "SELECT 1"}, {"values", 3}}}}}, "item 0: `values`", true},
  };
  for (const Case& c : cases) {
    Answer a = call(comp, c.command, c.args);
    ASSERT_FALSE(a.ok) << c.command << " " << c.args.dump();
    ASSERT_TRUE(a.value.is_string());
    std::string text = a.value.get<std::string>();
    if (c.part) {
      EXPECT_NE(text.find(c.error), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, c.error);
    }
    // Run after every rejection, including refused loads: an error may not close the loaded
    // database, leave a half-run statement or change what the next call gets.
    Answer still = select("SELECT 1 AS one");
    EXPECT_TRUE(still.ok) << "after " << c.args.dump() << ": " << still.value;
  }
  // The rejected BEGIN left no transaction behind: a write is visible outside at once.
  add_schedule("after");
  Direct outside(dir.path() / "trelvik.db");
  EXPECT_EQ(outside.scalar("SELECT id FROM schedules"), "after");
}

TEST_F(SqlComponentTest, BatchIsAllOrNothing) {
  add_schedule("keep");
  const char* insert = "INSERT INTO schedules (id, name, color, created_at) VALUES ($1, 'n', '#000', 'c')";
  Answer ok = batch({{{"query", "DELETE FROM schedules"}},
                     {{"query", insert}, {"values", {"a"}}},
                     {{"query", insert}, {"values", {"b"}}}});
  ASSERT_TRUE(ok.ok) << ok.value;
  // The count is summed over the items: one row deleted and two inserted make 3.
  EXPECT_EQ(ok.value[0], 3);
  EXPECT_EQ(ids("schedules"), json::parse(R"([{"ids":"a,b"}])"));

  // Apart from the savepoint case, the items start by deleting every schedule, so a batch that
  // stopped halfway would leave traces. In the first case a and b are deleted, c is inserted, the
  // second c breaks the key, and the rollback must bring back a and b.
  struct Case {
    const char* why;
    json items;
    const char* error;
  } cases[] = {
      {"a constraint fails",
       {{{"query", "DELETE FROM schedules"}},
        {{"query", insert}, {"values", {"c"}}},
        {{"query", insert}, {"values", {"c"}}}},
       "UNIQUE constraint failed: schedules.id"},
      {"a value cannot be bound",
       {{{"query", "DELETE FROM schedules"}}, {{"query", insert}, {"values", {{{"x", 1}}}}}},
       "cannot bind value 1: it is an object, and only null, booleans, numbers and texts can be bound"},
      {"a statement does not parse",
       {{{"query", "DELETE FROM schedules"}}, {{"query", "INSERT INTO (x)"}}},
       "near \"(\": syntax error"},
      {"an item would commit early",
       {{{"query", "DELETE FROM schedules"}}, {{"query", "COMMIT"}}, {{"query", insert}, {"values", {"d"}}}},
       "statements that begin or end a transaction cannot run inside a batch"},
      {"an item opens a savepoint",
       {{{"query", "SAVEPOINT x"}}},
       "statements that begin or end a transaction cannot run inside a batch"},
  };
  for (const Case& c : cases) {
    Answer a = batch(c.items);
    ASSERT_FALSE(a.ok) << c.why;
    EXPECT_EQ(a.value, c.error) << c.why;
    EXPECT_EQ(ids("schedules"), json::parse(R"([{"ids":"a,b"}])")) << c.why;
  }
  // An empty list is a valid batch that changes nothing, not an error.
  EXPECT_EQ(batch(json::array()).value[0], 0);
}

TEST_F(SqlComponentTest, NoStatementReachesAFileOutsideItsOwnDatabase) {
  add_schedule("kept");
  // A sibling of the temporary folder, named after it: outside the data folder, yet not shared
  // with a test running in another folder.
  fs::path outside = dir.path().parent_path() / (dir.path().filename().string() + "-outside.db");
  // Becomes an SQL string literal as it stands, so the path may not contain a single quote.
  const std::string q = "'" + outside.string() + "'";
  const char* refused = "statements that attach or write other database files are not allowed";
  struct Case {
    const char* why;
    // The calls are stored and run one by one in the loop, because the cases go through different
    // commands and the file check has to follow directly on each.
    std::function<Answer()> run;
  } cases[] = {
      {"attach", [&] { return execute("ATTACH DATABASE " + q + " AS x"); }},
      {"attach by select", [&] { return select("ATTACH " + q + " AS x"); }},
      {"vacuum into", [&] { return execute("VACUUM INTO " + q); }},
      {"attach in a batch",
       [&] {
         return batch({{{"query", "DELETE FROM schedules"}}, {{"query", "ATTACH " + q + " AS x"}}});
       }},
      {"temporary files elsewhere", [&] { return execute("PRAGMA temp_store_directory = " + q); }},
  };
  for (const Case& c : cases) {
    Answer a = c.run();
    ASSERT_FALSE(a.ok) << c.why;
    EXPECT_EQ(a.value, refused) << c.why;
    // The error text alone would not show that the refusal came in time: a statement could create
    // the file first and fail afterwards.
    EXPECT_FALSE(fs::exists(outside)) << c.why;
  }
  // The batch case deleted the schedules before its ATTACH was refused, so finding the row also
  // shows that this batch was rolled back.
  EXPECT_EQ(ids("schedules"), json::parse(R"([{"ids":"kept"}])"));
  // The guard stays on after batches, and a plain VACUUM still works.
  EXPECT_TRUE(execute("VACUUM").ok);
  // The same statement as before the batch and the VACUUM, to show that allowing a plain VACUUM
  // did not switch the guard off for later calls.
  EXPECT_FALSE(execute("ATTACH " + q + " AS x").ok);
}

TEST_F(SqlComponentTest, NoStatementHandsOutOrCallsANativeAddress) {
  // With one argument this SQLite function returns a tokenizer's address as a blob, with two it
  // registers one. Both forms, literal or bound, must end in this same text.
  const char* refused = "the function fts3_tokenizer is not allowed";
  struct Case {
    const char* why;
    std::function<Answer()> run;
  } cases[] = {
      {"an address asked for", [&] { return select("SELECT fts3_tokenizer('simple') AS p"); }},
      {"an address given", [&] { return select("SELECT fts3_tokenizer('x', X'4141414141414141')"); }},
      // A bound value passes the library's own switch; the guard still stops it.
      {"an address bound",
       [&] {
         return select("SELECT fts3_tokenizer($1, $2)", {"x", "AAAAAAAA"});
       }},
      {"in lower case inside a batch",
       [&] {
         // SQL function names ignore case. The query mixes cases, and the error still gives the
         // name in lower case.
         return batch({{{"query", "SELECT FTS3_Tokenizer('porter')"}}});
       }},
  };
  for (const Case& c : cases) {
    Answer a = c.run();
    ASSERT_FALSE(a.ok) << c.why << ": " << a.value;
    EXPECT_EQ(a.value, refused) << c.why;
  }
  // Nothing was registered, so no table can use it; FTS itself still works.
  Answer t = execute("CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=x)");
  ASSERT_FALSE(t.ok);
  EXPECT_EQ(t.value, "unknown tokenizer: x");
  // The temp schema keeps these tables in the connection's temporary database, so the main file
  // gets no extra tables.
  ASSERT_TRUE(execute("CREATE VIRTUAL TABLE temp.words USING fts4(body)").ok);
  ASSERT_TRUE(execute("INSERT INTO temp.words (body) VALUES ('lecture hall')").ok);
  EXPECT_EQ(select("SELECT body FROM temp.words WHERE body MATCH 'hall'").value,
            json::parse(R"([{"body":"lecture hall"}])"));
  // A hand-made segment would be read as the index's own: shadow tables are
  // the library's.
  Answer shadow = execute("INSERT INTO temp.words_segdir (level, idx, root) VALUES (0, 1, X'00')");
  ASSERT_FALSE(shadow.ok);
  EXPECT_EQ(shadow.value, "table words_segdir may not be modified");
  // Extensions stay unloadable.
  Answer ext = select("SELECT load_extension('libm.so.6')");
  ASSERT_FALSE(ext.ok);
  EXPECT_EQ(ext.value, "not authorized");
}

// A pragma set from page script reaches far: hard_heap_limit is the whole
// process's and failed every later statement with "out of memory".
TEST_F(SqlComponentTest, PragmasCanBeReadButNotSet) {
  // Covers both ways to pass a value, "= x" and "(x)", a schema prefix and mixed case, so a check
  // that knows one spelling would fail here.
  const char* cases[] = {
      "PRAGMA journal_mode = DELETE",    "PRAGMA main.synchronous = OFF", "PRAGMA locking_mode = EXCLUSIVE",
      "PRAGMA writable_schema = ON",     "PRAGMA foreign_keys = OFF",     "PRAGMA Schema_Version = 1",
      "PRAGMA busy_timeout(0)",          "PRAGMA hard_heap_limit = 1",    "PRAGMA soft_heap_limit = 1",
      "PRAGMA cache_size = 1000000000",  "PRAGMA mmap_size = 1",          "PRAGMA recursive_triggers = 1",
      "PRAGMA wal_checkpoint(TRUNCATE)",
  };
  for (const char* query : cases) {
    Answer a = select(query);
    ASSERT_FALSE(a.ok) << query << ": " << a.value;
    std::string name(query + 7, std::strcspn(query + 7, " ("));
    // Drops a schema prefix, so main.synchronous is expected in the error as synchronous.
    if (auto dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
    EXPECT_EQ(a.value, "PRAGMA " + name + " cannot be set: statements may read pragmas, not change them") << query;
  }
  // Every setting is as the connection was opened, and can still be read,
  // as can the pragmas whose argument names what to look at.
  EXPECT_EQ(select("SELECT (SELECT journal_mode FROM pragma_journal_mode) AS j, "
                   "(SELECT synchronous FROM pragma_synchronous) AS s, "
                   "(SELECT foreign_keys FROM pragma_foreign_keys) AS f, "
                   "(SELECT hard_heap_limit FROM pragma_hard_heap_limit) AS h")
                .value,
            json::parse(R"([{"j":"wal","s":2,"f":1,"h":0}])"));
  EXPECT_EQ(select("PRAGMA quick_check").value, json::parse(R"([{"quick_check":"ok"}])"));
  EXPECT_EQ(select("PRAGMA integrity_check(1)").value, json::parse(R"([{"integrity_check":"ok"}])"));
  EXPECT_FALSE(select("PRAGMA table_info(schedules)").value.empty()) << "a pragma taking a table name is a read";
  EXPECT_TRUE(select("PRAGMA foreign_key_check(events)").ok);
  // Given without a value, so it passes, although SQLite may update its statistics tables while
  // running it.
  EXPECT_TRUE(execute("PRAGMA optimize").ok);
}

// Each byte of a blob is a number of a list: the answer is measured before
// it is built, and refused past its bound with the connection still usable.
TEST_F(SqlComponentTest, AnAnswerPastItsBoundIsRefusedBeforeItIsBuilt) {
  const std::string too_large =
      "the answer is too large: its rows come to more than 64 MiB of JSON; select fewer rows or smaller values";
  // The bound is 67,108,864 bytes. A byte takes at least a digit and a comma, so 40 million random
  // bytes need 80 million and 34 million zeros need 68 million. The 70 rows of a million
  // characters pass it only when added up, which needs a running total and not a check per row.
  for (const char* query : {"SELECT randomblob(40000000) AS b", "SELECT zeroblob(34000000) AS b",
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70) "
                            "SELECT printf('%.1000000c', 'x') AS t FROM n",
                            // 12 MB stored, 72 MB written: each is a six-byte escape
                            "SELECT printf('%.12000000c', char(1)) AS t"}) {
    // The two forms are measured by different functions of the decoder, so each query is tried in
    // both.
    for (const char* form : {"objects", "columns"}) {
      Answer a = call(comp, "select", {{"db", kDb}, {"query", query}, {"form", form}});
      EXPECT_FALSE(a.ok) << query << " " << form;
      EXPECT_EQ(a.value, too_large) << query << " " << form;
    }
  }
  // Just under the bound in bytes of JSON text: 33 million zero bytes are "0," each.
  Answer fits = select("SELECT length(zeroblob(33000000)) AS n");
  EXPECT_EQ(fits.value, json::parse(R"([{"n":33000000}])"));
  EXPECT_EQ(select("SELECT 1 AS one").value, json::parse(R"([{"one":1}])"));
}

// What the library may build is bounded like an answer: a gigabyte asked
// for is refused at once, before its memory is taken.
TEST_F(SqlComponentTest, ValuesPastTheAnswerBoundAreNotBuilt) {
  const std::string too_big = "string or blob too big: a text or blob may hold at most 64 MiB here";
  // The answers would be one small number each, so the bound on the answer cannot catch these; the
  // limit on a single value must. In the second query the pieces of a million characters are
  // allowed, and joining 100 of them goes past the limit.
  for (const char* query : {"SELECT length(zeroblob(1000000000)) AS n",
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                            "SELECT length(group_concat(printf('%.1000000c', 'x'), '')) AS n FROM n"}) {
    EXPECT_EQ(select(query).value, too_big) << query;
  }
  // The limit also holds for values that are written and never answered.
  EXPECT_EQ(execute("INSERT INTO settings (key, value) VALUES ('big', zeroblob(1000000000))").value, too_big);
  // printf gives NULL for what it may not build.
  EXPECT_EQ(select("SELECT printf('%.900000000c', 'x') AS t").value, json::parse(R"([{"t":null}])"));
  // 60 million bytes are under the limit for one value. Only the length is answered; as a list of
  // bytes the same blob would be over the answer bound.
  EXPECT_EQ(select("SELECT length(zeroblob(60000000)) AS n").value, json::parse(R"([{"n":60000000}])"));
}

TEST_F(SqlComponentTest, OnlyTheProgramsOwnDatabasesLoad) {
  for (int i = 0; i < 500; ++i) {
    std::string name = "sqlite:page-" + std::to_string(i) + ".db";
    Answer a = call(comp, "load", {{"db", name}});
    ASSERT_FALSE(a.ok) << name;
  }
  // A refused name must be turned down before anything is opened, since opening a SQLite database
  // for writing can create its file.
  EXPECT_FALSE(fs::exists(dir.path() / "page-0.db"));
  // Accepted after 500 refusals and without any migrations: what counts is that the name is a key
  // of the map.
  EXPECT_TRUE(call(comp, "load", {{"db", "sqlite:second.db"}}).ok);
  EXPECT_TRUE(select("SELECT 1 AS one").ok);
}

// The measure is a bound from below on the JSON text: never more than the
// text, and the text itself for bytes and plain texts.
TEST(SqlRowDecoder, MeasuresTheJsonTextWithoutBuildingIt) {
  // An in-memory database is enough, because the decoder needs a statement and no component or
  // file.
  sqlite3* memory = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
  sql::Db db(memory);
  // exact marks rows whose measure must equal the written length. For 3.0 it may be lower, so only
  // the upper limit is checked there.
  struct Case {
    const char* query;
    bool exact;
  } cases[] = {
      {"SELECT x'00090a63ff64' AS b", true},
      {"SELECT zeroblob(0) AS b, '' AS t", true},
      {"SELECT 'plain text' AS t, NULL AS n", true},
      {"SELECT CAST(x'00ff' AS BLOB) AS b, 'ёлка' AS t", true},
      {"SELECT 12345 AS i, -9223372036854775808 AS lo, 2.5 AS r, 1e300 AS big", true},
      {"SELECT 3.0 AS r", false},  // written "3.0"
      {"SELECT 'quote \" and\n' AS t, 'back\\slash' AS \"t\x01\"", true},
      {"SELECT char(1, 2, 31, 127) AS t, CAST(x'41ff42' AS TEXT) AS bad, CAST('ок' AS BLOB) AS b", true},
      {"SELECT printf('%.1000c', char(1)) AS t", true},
  };
  for (const Case& c : cases) {
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), c.query, -1, &raw, nullptr), SQLITE_OK) << c.query;
    sql::Stmt s(raw);
    // The decoder reads the statement's current row, so the statement has to stand on one before
    // anything is measured or decoded.
    ASSERT_EQ(sqlite3_step(s.get()), SQLITE_ROW);
    sql::RowDecoder d(s.get());
    // Each row is followed by a comma in a list of rows.
    std::size_t object = shell::dump_json(d.row(s.get())).size() + 1,
                list = shell::dump_json(d.values(s.get())).size() + 1;
    // A measure above the real length would refuse answers that fit. For the empty blob and empty
    // text, {"b":[],"t":""} is 15 bytes and 16 with its comma; as a list, [[],""] is 7 and 8.
    EXPECT_LE(d.row_size(s.get()), object) << c.query;
    EXPECT_LE(d.values_size(s.get()), list) << c.query;
    if (c.exact) {
      EXPECT_EQ(d.row_size(s.get()), object) << c.query;
      EXPECT_EQ(d.values_size(s.get()), list) << c.query;
    }
  }
}

TEST_F(SqlComponentTest, AKeptTransactionStatementIsCheckedAgainInsideABatch) {
  // Prepared outside a batch (and kept), then run inside one.
  ASSERT_TRUE(execute("SAVEPOINT s; RELEASE s").ok);
  ASSERT_TRUE(execute("BEGIN; COMMIT").ok);
  // Exactly the text that ran above. A check made only while preparing would miss it, because the
  // kept statement is not prepared again.
  Answer a = batch({{{"query", "SAVEPOINT s; RELEASE s"}}});
  ASSERT_FALSE(a.ok);
  EXPECT_EQ(a.value, "statements that begin or end a transaction cannot run inside a batch");
  EXPECT_TRUE(execute("SAVEPOINT s; RELEASE s").ok) << "allowed again after the batch";
}

TEST_F(SqlComponentTest, AnswersComeFromTheWorkerInCallOrder) {
  // Calls are not awaited one by one: the page fires its loads together.
  auto load_again = start(comp, "load", {{"db", kDb}});
  std::vector<std::future<Answer>> writes;
  const char* insert = "INSERT INTO schedules (id, name, color, position, created_at) VALUES ($1, 'n', '#0', $2, 'c')";
  for (int i = 0; i < 50; ++i) {
    writes.push_back(
        start(comp, "execute", {{"db", kDb}, {"query", insert}, {"values", {"s" + std::to_string(i), i}}}));
  }
  // Started before any write has been waited for. It can see 50 rows with positions up to 49 only
  // if the calls run in the order they were made.
  auto read =
      start(comp, "select", {{"db", kDb}, {"query", "SELECT count(*) AS n, max(position) AS top FROM schedules"}});
  Answer l = wait(load_again);
  EXPECT_TRUE(l.ok);
  // The answer records the thread it came on, which must not be the calling one: that shows the
  // work is not done inside the call.
  EXPECT_NE(l.thread, std::this_thread::get_id());
  for (auto& w : writes) EXPECT_TRUE(wait(w).ok);
  Answer r = wait(read);
  EXPECT_EQ(r.value, json::parse(R"([{"n":50,"top":49}])"));
}

TEST_F(SqlComponentTest, ConcurrentWritersWaitForEachOther) {
  // A second component stands for another connection to the same file.
  sql::SqlComponent other(dir.path(), trelvik::app_migrations());
  ASSERT_TRUE(call(other, "load", {{"db", kDb}}).ok);
  const char* insert = "INSERT INTO settings (key, value) VALUES ($1, '1')";
  std::vector<std::future<Answer>> calls;
  for (int i = 0; i < 40; ++i) {
    json one = {{"query", insert}, {"values", {"a" + std::to_string(i)}}};
    json two = {{"query", insert}, {"values", {"b" + std::to_string(i)}}};
    // The batch holds the write lock over two inserts while the other component tries to write.
    // The waiting side must get its turn and not fail as busy.
    calls.push_back(start(comp, "execute", {{"db", kDb}, {"batch", {one, two}}}));
    calls.push_back(start(other, "execute", {{"db", kDb}, {"query", insert}, {"values", {"c" + std::to_string(i)}}}));
  }
  for (auto& c : calls) {
    Answer a = wait(c);
    EXPECT_TRUE(a.ok) << a.value;
  }
  // Forty rounds add a, b and c keys: 3 * 40 = 120. Fewer would mean that a write was lost
  // although its answer said ok.
  EXPECT_EQ(select("SELECT count(*) AS n FROM settings").value, json::parse(R"([{"n":120}])"));
}

TEST_F(SqlComponentTest, CloseEndsOneOrAllConnections) {
  ASSERT_TRUE(call(comp, "load", {{"db", "sqlite:second.db"}}).ok);
  Answer one = call(comp, "close", {{"db", "sqlite:second.db"}});
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.value, true);
  // Refers to a database closed a moment ago; the text is the same as for one that was never
  // loaded.
  EXPECT_EQ(call(comp, "select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}).value,
            "database sqlite:second.db is not loaded");
  EXPECT_TRUE(select("SELECT 1").ok) << "the other connection stays open";
  EXPECT_EQ(call(comp, "close", {{"db", "sqlite:second.db"}}).value, "database sqlite:second.db is not loaded");

  ASSERT_TRUE(call(comp, "load", {{"db", "sqlite:second.db"}}).ok);
  // Without a db argument, close ends the open connections together, the main one included.
  Answer all = call(comp, "close", json::object());
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.value, true);
  EXPECT_FALSE(select("SELECT 1").ok);
  EXPECT_FALSE(call(comp, "execute", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}).ok);
  EXPECT_EQ(call(comp, "close", json::object()).value, true) << "nothing open";

  // Loading again opens a fresh connection on the same file.
  ASSERT_TRUE(call(comp, "load", {{"db", kDb}}).ok);
  // The schedules table is there without being created again by the test, and the earlier failures
  // have left nothing that blocks a new connection.
  EXPECT_TRUE(select("SELECT count(*) FROM schedules").ok);
}

TEST_F(SqlComponentTest, RepeatedStatementsSeeSchemaAndDataChanges) {
  ASSERT_TRUE(execute("CREATE TABLE t (a INTEGER)").ok);
  ASSERT_TRUE(execute("INSERT INTO t (a) VALUES ($1)", {1}).ok);
  // The first run of this text. The later run must notice the added column, so column names taken
  // here may not be reused blindly.
  EXPECT_EQ(select("SELECT * FROM t").value, json::parse(R"([{"a":1}])"));
  ASSERT_TRUE(execute("ALTER TABLE t ADD COLUMN b TEXT").ok);
  Direct outside(dir.path() / "trelvik.db");
  // Changes the data from another connection, as a writer outside the component would.
  outside.exec("INSERT INTO t (a, b) VALUES (2, 'two')");
  // Both the new column and the outside row appear. The row inserted before the ALTER has NULL in
  // b.
  EXPECT_EQ(select("SELECT * FROM t").value, json::parse(R"([{"a":1,"b":null},{"a":2,"b":"two"}])"));
  // The same text with other values, and then with too few.
  EXPECT_EQ(execute("INSERT INTO t (a) VALUES ($1)", {3}).value[0], 1);
  // SQLite keeps bindings when a statement is reset, so without a count check this could insert
  // the previous 3 again. The total of 3 rows below confirms that it did not.
  EXPECT_FALSE(execute("INSERT INTO t (a) VALUES ($1)").ok);
  EXPECT_EQ(select("SELECT count(*) AS n FROM t").value, json::parse(R"([{"n":3}])"));
}

TEST(SqlStatementCache, DropsTheLeastRecentlyUsed) {
  sql::StatementCache cache(2);
  // The entries carry no real statement; the number serves as a label that tells which entry a
  // lookup returned.
  auto entry = [](std::size_t highest) { return sql::Prepared{sql::Stmt(nullptr), {}, highest}; };
  cache.put("a", entry(1));
  cache.put("b", entry(2));
  // A lookup counts as a use. With room for two, adding "c" therefore drops "b", although "a" was
  // put in first.
  ASSERT_NE(cache.find("a"), nullptr);  // now "b" is the oldest
  cache.put("c", entry(3));
  EXPECT_EQ(cache.find("b"), nullptr);
  ASSERT_NE(cache.find("a"), nullptr);
  EXPECT_EQ(cache.find("a")->highest, 1u);
  ASSERT_NE(cache.find("c"), nullptr);
  // Putting a key that is present replaces its entry and returns the new one, so the cache stays
  // at two entries.
  EXPECT_EQ(cache.put("c", entry(4))->highest, 4u);
  EXPECT_EQ(cache.find("c")->highest, 4u);
  EXPECT_NE(cache.find("a"), nullptr) << "replacing an entry evicts nothing";
}

TEST(SqlComponentOpen, StatementsSentBehindAnUnansweredLoadRunAfterIt) {
  // The main window sends its load, the check and its first reads at once.
  {
    TempDir dir;
    sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
    auto load = start(comp, "load", {{"db", kDb}});
    // Whether the database is loaded has to be judged when this call's turn comes. Judged when the
    // call is made, it would fail, since the load has not been answered yet.
    auto check = start(comp, "select", {{"db", kDb}, {"query", "PRAGMA quick_check"}});
    auto rows = start(comp, "select", {{"db", kDb}, {"query", "SELECT * FROM events"}, {"form", "columns"}});
    EXPECT_TRUE(wait(load).ok);
    EXPECT_EQ(wait(check).value, json::parse(R"([{"quick_check":"ok"}])"));
    Answer r = wait(rows);
    ASSERT_TRUE(r.ok) << r.value;
    EXPECT_EQ(r.value["rows"], json::array());
  }
  {
    // A load that fails takes what was sent behind it down with it.
    TempDir dir;
    // Plain x characters instead of the SQLite header, so the file exists but cannot be opened as
    // a database.
    write_file(dir.path() / "trelvik.db", std::string(8192, 'x'));
    sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
    auto load = start(comp, "load", {{"db", kDb}});
    auto check = start(comp, "select", {{"db", kDb}, {"query", "PRAGMA quick_check"}});
    EXPECT_FALSE(wait(load).ok);
    Answer c = wait(check);
    EXPECT_FALSE(c.ok);
    // The queued select gets the ordinary text for an unloaded database. The reason for the
    // failure is given by the load's own answer.
    EXPECT_EQ(c.value, "database sqlite:trelvik.db is not loaded");
  }
}

TEST(SqlComponentOpen, RefusesWhatItCannotOpenSafely) {
  {
    // The constructor accepts an error in place of the folder. Building the component succeeds,
    // and the error is handed on as the answer to load.
    sql::SqlComponent comp(shell::err("cannot determine the data folder: no home"), trelvik::app_migrations());
    EXPECT_EQ(call(comp, "load", {{"db", kDb}}).value, "cannot determine the data folder: no home");
  }
  {
    TempDir dir;
    // A write-ahead log without its database file. Opening the name as usual would start an empty
    // database beside it.
    write_file(dir.path() / "trelvik.db-wal", "a log whose database was set aside");
    sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
    Answer a = call(comp, "load", {{"db", kDb}});
    ASSERT_FALSE(a.ok);
    EXPECT_NE(a.value.get<std::string>().find("trelvik.db-wal"), std::string::npos) << a.value;
    // The refusal must come before the file is created; otherwise the next load would find a
    // database next to the old log.
    EXPECT_FALSE(fs::exists(dir.path() / "trelvik.db"));
  }
  {
    TempDir dir;
    write_file(dir.path() / "trelvik.db", std::string(8192, 'x'));
    sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
    Answer a = call(comp, "load", {{"db", kDb}});
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.value, "file is not a database");
  }
}

}  // namespace
