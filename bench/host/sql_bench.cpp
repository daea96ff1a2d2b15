// Saving and loading 10,000 events through the SQL component, beside the same
// work done on SQLite directly, in one run on one machine. Prints the times
// and their ratio; the component should stay within 3x of the direct path.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/sql/sql_component.hpp"
#include "lib/migrations.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kEvents = 10000;
// A full statement carries 60 x 18 = 1,080 parameters. 10,000 events make 166 full statements and
// a last one of 40 events.
constexpr int kPerStatement = 60;
constexpr int kRounds = 3;
constexpr const char* kDb = "sqlite:trelvik.db";
// The order here must match the values of event_params, since upsert_sql pairs the two by
// position. The table's own order may differ, and the id must stay first because the update list
// starts after it.
const char* const kColumns[] = {"id",         "schedule_id", "title",      "start",      "end",        "all_day",
                                "recurrence", "location",    "note",       "url",        "tags",       "exceptions",
                                "done",       "summaries",   "remind_min", "source_key", "created_at", "updated_at"};
constexpr int kColumnCount = 18;

// Owns a fresh folder for one round, so the first save meets an empty database and really inserts.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "trelvik-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// One event's 18 parameters, as the page sends them.
json event_params(int i, int round) {
  // The id depends on the index alone, so the second round's events conflict with the first's and
  // become updates; only the title and updated_at change with the round. Event 29 starts at
  // 2026-03-02T17:00 and has a reminder of 39. The round must be a single digit to fit the minutes
  // of updated_at.
  char id[40];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
  int day = 1 + i % 28;
  char start[20], end[20];
  std::snprintf(start, sizeof start, "2026-03-%02dT%02d:00", day, 8 + i % 10);
  std::snprintf(end, sizeof end, "2026-03-%02dT%02d:30", day, 8 + i % 10);
  json remind = (i % 3 == 0) ? json(nullptr) : json(10 + i % 50);
  return json::array({id, "sched-1", "Event " + std::to_string(i) + " round " + std::to_string(round), start, end,
                      i % 7 == 0 ? 1 : 0,
                      i % 2 ? R"({"kind":"weekly","interval":1,"days":[1,3,5]})" : R"({"kind":"none"})",
                      "Room " + std::to_string(i % 40), "Bring the notes from last week and the draft.",
                      "https://example.org/e/" + std::to_string(i), R"(["study","exam"])", "[]",
                      R"(["2026-03-02","2026-03-04"])", R"({"2026-03-02":"went well"})", remind, nullptr,
                      "2026-03-01T10:00:00.000Z", "2026-03-01T10:0" + std::to_string(round) + ":00.000Z"});
}

// Builds one INSERT for the given number of rows, with parameters numbered on across them: two
// rows use $1 to $18 and $19 to $36. Each name appears once and in order, so SQLite's parameter
// index equals its number.
std::string upsert_sql(int rows) {
  std::string s = "INSERT INTO events (";
  for (int c = 0; c < kColumnCount; ++c) s += std::string(c ? ", " : "") + kColumns[c];
  s += ") VALUES ";
  int n = 1;
  for (int r = 0; r < rows; ++r) {
    s += r ? ", (" : "(";
    for (int c = 0; c < kColumnCount; ++c) s += (c ? ", $" : "$") + std::to_string(n++);
    s += ")";
  }
  s += " ON CONFLICT(id) DO UPDATE SET ";
  for (int c = 1; c < kColumnCount; ++c) {
    std::string col = kColumns[c];
    // An update leaves the stored creation time as it was. The comma test below relies on the
    // skipped column not being the first one after the id.
    if (col == "created_at") continue;
    s += (c > 1 ? ", " : "") + col + "=excluded." + col;
  }
  return s;
}

// Statements of up to 60 events with their flat value lists.
struct Statement {
  std::string sql;
  json values;
};
std::vector<Statement> upsert_statements(int round) {
  std::vector<Statement> out;
  for (int first = 0; first < kEvents; first += kPerStatement) {
    // The last statement takes what is left: from event 9,960 on, 40 rows and 720 values.
    int rows = std::min(kPerStatement, kEvents - first);
    Statement st{upsert_sql(rows), json::array()};
    for (int i = first; i < first + rows; ++i) {
      for (auto& v : event_params(i, round)) st.values.push_back(v);
    }
    out.push_back(std::move(st));
  }
  return out;
}

struct Reply {
  bool ok;
  json value;
};
// Turns the component's callback into a blocking call: the responder fulfils the promise and
// f.get() waits for it. The lambda shares ownership of the promise, which may be fulfilled only
// once. A failed reply ends the program, so no time is reported for work that was not done.
Reply call(sql::SqlComponent& c, const char* command, json args) {
  auto p = std::make_shared<std::promise<Reply>>();
  auto f = p->get_future();
  shell::Invocation inv;
  inv.command = command;
  inv.payload = shell::Payload::of(std::move(args));
  inv.window_label = "main";
  inv.responder = std::make_shared<shell::Responder>([p](bool ok, json v) { p->set_value({ok, std::move(v)}); });
  c.handle(std::move(inv));
  Reply r = f.get();
  if (!r.ok) {
    std::fprintf(stderr, "%s failed: %s\n", command, r.value.dump().c_str());
    std::exit(1);
  }
  return r;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const char* kSchedule = "INSERT INTO schedules (id, name, color, created_at) VALUES ('sched-1', 'S', '#fff', 'c')";

// Keeps the lowest time of each measure separately, so the three may come from different rounds.
// The huge starting values lose to the first real time.
struct Times {
  double insert = 1e18, update = 1e18, load = 1e18;
  void keep_best(double i, double u, double l) {
    insert = std::min(insert, i);
    update = std::min(update, u);
    load = std::min(load, l);
  }
};

void component_round(const std::vector<Statement>& first, const std::vector<Statement>& second, Times& t) {
  // Declared before the component so that it is destroyed after it, and the folder goes only once
  // the component is gone.
  TempDir dir;
  sql::SqlComponent comp(dir.path(), trelvik::app_migrations());
  call(comp, "load", {{"db", kDb}});
  // All events name sched-1, so its row is stored before them.
  call(comp, "execute", {{"db", kDb}, {"query", kSchedule}, {"values", json::array()}});
  // The measured time includes copying each statement's text and values into the call's arguments.
  auto save = [&](const std::vector<Statement>& sts) {
    auto start = Clock::now();
    // As the page saves: each statement awaited before the next.
    for (const auto& st : sts) call(comp, "execute", {{"db", kDb}, {"query", st.sql}, {"values", st.values}});
    return ms_since(start);
  };
  double ins = save(first);
  double upd = save(second);
  auto start = Clock::now();
  Reply rows = call(comp, "select", {{"db", kDb}, {"query", "SELECT * FROM events"}, {"values", json::array()}});
  double load = ms_since(start);
  // Both saves use the same ids, so any count but 10,000 means rows were lost or added instead of
  // updated.
  if (rows.value.size() != kEvents) std::abort();
  t.keep_best(ins, upd, load);
}

// What a C++ program would do without the component: the same pragmas and
// schema, statements prepared once and bound from its own records.
struct Event {
  std::string id, schedule_id, title, start, end;
  long long all_day;
  std::string recurrence, location, note, url, tags, exceptions, done, summaries;
  std::optional<long long> remind_min;
  std::optional<std::string> source_key;
  std::string created_at, updated_at;
};

// Accepts SQLITE_ROW and SQLITE_DONE as well, because the result of sqlite3_step passes through
// here too.
void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Takes null, integers and strings only; get_ref throws for another type, which is why
// event_params sends all_day as 1 or 0. SQLITE_STATIC makes SQLite read the text in place, so the
// Statement must outlive the step.
void bind_json(sqlite3_stmt* s, int i, const json& v) {
  if (v.is_null()) sqlite3_bind_null(s, i);
  else if (v.is_number_integer()) sqlite3_bind_int64(s, i, v.get<long long>());
  else {
    const auto& str = v.get_ref<const std::string&>();
    sqlite3_bind_text(s, i, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
  }
}

void direct_round(const std::vector<Statement>& first, const std::vector<Statement>& second, Times& t) {
  TempDir dir;
  sqlite3* db = nullptr;
  check(sqlite3_open_v2((dir.path() / "direct.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        db);
  // The page size comes first because it can no longer change once the database is in WAL mode.
  check(sqlite3_exec(db,
                     "PRAGMA page_size = 4096; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; "
                     "PRAGMA synchronous = FULL; PRAGMA temp_store = FILE;",
                     nullptr, nullptr, nullptr),
        db);
  for (const auto& m : trelvik::schema_migrations()) {
    check(sqlite3_exec(db, std::string(m.sql).c_str(), nullptr, nullptr, nullptr), db);
  }
  check(sqlite3_exec(db, kSchedule, nullptr, nullptr, nullptr), db);

  // No transaction is opened, so each statement commits by itself, 167 commits a save. Preparing
  // and finalizing count towards the time.
  auto save = [&](const std::vector<Statement>& sts) {
    auto start = Clock::now();
    sqlite3_stmt* full = nullptr;
    for (const auto& st : sts) {
      sqlite3_stmt* s = nullptr;
      // Statements with 1,080 values share the same SQL text, so the first one prepared serves
      // them all. The shorter last one is prepared separately and finalized after its step.
      bool reuse = full && st.values.size() == static_cast<std::size_t>(kPerStatement * kColumnCount);
      if (reuse) {
        s = full;
      } else {
        check(sqlite3_prepare_v2(db, st.sql.c_str(), -1, &s, nullptr), db);
        if (!full && st.values.size() == static_cast<std::size_t>(kPerStatement * kColumnCount)) full = s;
      }
      for (std::size_t i = 0; i < st.values.size(); ++i) bind_json(s, static_cast<int>(i + 1), st.values[i]);
      check(sqlite3_step(s), db);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(s);
      if (s != full) sqlite3_finalize(s);
    }
    sqlite3_finalize(full);
    return ms_since(start);
  };
  double ins = save(first);
  double upd = save(second);

  auto start = Clock::now();
  std::vector<Event> events;
  events.reserve(kEvents);
  sqlite3_stmt* s = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT * FROM events", -1, &s, nullptr), db);
  // Reads from the current row of s and gives an empty string for NULL. The text is fetched before
  // its byte count, so the count is that of the UTF-8 form.
  auto text = [&](int c) {
    const unsigned char* p = sqlite3_column_text(s, c);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s, c)) : std::string();
  };
  // Columns in table order: 15 of the first migration, then done, summaries, remind_min.
  while (sqlite3_step(s) == SQLITE_ROW) {
    Event e;
    e.id = text(0), e.schedule_id = text(1), e.title = text(2), e.start = text(3), e.end = text(4);
    e.all_day = sqlite3_column_int64(s, 5);
    e.recurrence = text(6), e.location = text(7), e.note = text(8), e.url = text(9), e.tags = text(10);
    e.exceptions = text(11);
    if (sqlite3_column_type(s, 12) != SQLITE_NULL) e.source_key = text(12);
    e.created_at = text(13), e.updated_at = text(14), e.done = text(15), e.summaries = text(16);
    // SQLite reads a NULL integer as 0, so the type check keeps no reminder apart from a reminder
    // of 0.
    if (sqlite3_column_type(s, 17) != SQLITE_NULL) e.remind_min = sqlite3_column_int64(s, 17);
    events.push_back(std::move(e));
  }
  sqlite3_finalize(s);
  double load = ms_since(start);
  if (events.size() != kEvents) std::abort();
  // The statements are finalized by now, so this closes the database before the folder is removed.
  sqlite3_close_v2(db);
  t.keep_best(ins, upd, load);
}

// The mark appears only above 3.0 and does not affect the exit code.
void report(const char* what, double component, double direct) {
  std::printf("%-34s component %9.1f ms   direct %9.1f ms   ratio %5.2fx%s\n", what, component, direct,
              component / direct, component / direct > 3.0 ? "   (over 3x)" : "");
}

}  // namespace

int main() {
  // The statements are built once, outside the timed parts, and both sides use the same ones.
  auto first = upsert_statements(0);
  auto second = upsert_statements(1);
  Times comp, direct;
  // The two sides alternate, so a slow spell of the machine is less likely to fall on only one of
  // them.
  for (int r = 0; r < kRounds; ++r) {
    component_round(first, second, comp);
    direct_round(first, second, direct);
  }
  std::printf("SQL component vs SQLite directly, %d events, %d per statement, best of %d\n", kEvents, kPerStatement,
              kRounds);
  report("upsert 10,000 new events", comp.insert, direct.insert);
  report("upsert 10,000 existing events", comp.update, direct.update);
  report("load all events (SELECT *)", comp.load, direct.load);
  return 0;
}
