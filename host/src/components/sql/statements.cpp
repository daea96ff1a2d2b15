#include "components/sql/statements.hpp"

#include <algorithm>
#include <cctype>

#include "components/sql/values.hpp"

namespace sql {

namespace {

// True when only blanks and comments are left.
bool blank_sql(const char* p, const char* end) {
  while (p < end) {
    if (std::isspace(static_cast<unsigned char>(*p))) {
      ++p;
    } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
      static constexpr char kClose[] = "*/";
      const char* close = std::search(p + 2, end, kClose, kClose + 2);
      if (close == end) return true;  // SQLite treats an open comment as running to the end
      p = close + 2;
    } else {
      return false;
    }
  }
  return true;
}

std::string count_text(std::size_t takes, std::size_t given) {
  return "wrong number of values: the statement takes " + std::to_string(takes) + ", " + std::to_string(given) +
         (given == 1 ? " was given" : " were given");
}

// Prepares the next statement of [tail, end) and advances tail past it; the
// result holds no statement when only blanks or comments were left.
shell::Result<Prepared> prepare_next(sqlite3* db, const char*& tail, const char* end) {
  sqlite3_stmt* raw = nullptr;
  const char* next = nullptr;
  if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, &next) != SQLITE_OK) {
    return shell::err(errmsg(db));
  }
  tail = next;
  Prepared p{Stmt(raw), {}, 0};
  if (!raw) return p;
  int count = sqlite3_bind_parameter_count(raw);
  p.numbers.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    auto number = value_number(raw, i);
    if (!number) return shell::err(number.error());
    p.numbers.push_back(*number);
    p.highest = std::max(p.highest, *number);
  }
  return p;
}

// Where the rows of a select go, in the form the call asked for.
struct RowSink {
  RowForm form;
  json list = json::array();
  json columns;          // the compact form's names, from the first statement with rows
  std::size_t size = 2;  // the answer's JSON text so far, at least

  // Counts the row in before it is built; false once the answer is too large.
  bool fits(std::size_t row) {
    size += row;
    return size <= kMaxAnswerBytes;
  }
};

std::string too_large_text() {
  return "the answer is too large: its rows come to more than " + std::to_string(kMaxAnswerBytes >> 20) +
         " MiB of JSON; select fewer rows or smaller values";
}

// A kept statement must not hold its read snapshot or point at values
// that are about to be freed.
struct ResetAfter {
  sqlite3_stmt* s;
  ~ResetAfter() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

shell::Status run_prepared(sqlite3* db, Prepared& p, const json& vals, bool last, std::size_t& highest, RowSink* rows,
                           Outcome& out) {
  sqlite3_stmt* s = p.stmt.get();
  ResetAfter reset{s};
  highest = std::max(highest, p.highest);
  if (p.highest > vals.size() || (last && highest != vals.size())) {
    return shell::err(count_text(highest, vals.size()));
  }
  for (std::size_t i = 0; i < p.numbers.size(); ++i) {
    std::size_t number = p.numbers[i];
    if (auto b = bind_value(db, s, static_cast<int>(i + 1), vals[number - 1], number); !b) return b;
  }
  sqlite3_int64 before = sqlite3_total_changes64(db);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW && rows) {
    RowDecoder decoder(s);  // after the first step: a re-prepared statement may have new columns
    auto& list = rows->list.get_ref<json::array_t&>();
    if (rows->form == RowForm::Columns) {
      json names = decoder.names();
      if (rows->columns.is_null()) rows->columns = std::move(names);
      else if (rows->columns != names) return shell::err("the statements of a compact select give different columns");
      do {
        if (!rows->fits(decoder.values_size(s))) return shell::err(too_large_text());
        list.push_back(decoder.values(s));
      } while ((rc = sqlite3_step(s)) == SQLITE_ROW);
    } else {
      do {
        if (!rows->fits(decoder.row_size(s))) return shell::err(too_large_text());
        list.push_back(decoder.row(s));
      } while ((rc = sqlite3_step(s)) == SQLITE_ROW);
    }
  }
  while (rc == SQLITE_ROW) rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return shell::err(errmsg(db));
  // changes() keeps the last INSERT/UPDATE/DELETE's count across other
  // statements; only trust it when this one changed something.
  if (sqlite3_total_changes64(db) != before) out.rows_affected += sqlite3_changes64(db);
  return shell::ok_status();
}

// Runs every statement of `query`; rows go to `rows` when it is given. A
// query of one statement is kept prepared for the next call.
shell::Status run(Session& session, const std::string& query, const json& values, RowSink* rows, Outcome& out) {
  sqlite3* db = session.db.get();
  static const json kNoValues = json::array();
  const json& vals = values.is_array() ? values : kNoValues;
  std::size_t highest = 0;
  if (Prepared* kept = session.cache.find(query)) {
    if (auto s = run_prepared(db, *kept, vals, true, highest, rows, out); !s) return s;
  } else {
    const char* tail = query.c_str();
    const char* end = tail + query.size();
    bool first = true;
    while (tail < end) {
      auto p = prepare_next(db, tail, end);
      if (!p) return shell::err(p.error());
      if (!p->stmt) continue;
      bool last = blank_sql(tail, end);
      Prepared* use = &*p;
      if (first && last) use = session.cache.put(query, std::move(*p));
      first = false;
      if (auto s = run_prepared(db, *use, vals, last, highest, rows, out); !s) return s;
    }
    if (highest != vals.size()) return shell::err(count_text(highest, vals.size()));  // no statement at all
  }
  out.last_insert_id = sqlite3_last_insert_rowid(db);
  return shell::ok_status();
}

// A call must not leave a transaction open: it would swallow the next
// calls' statements, whichever window sent them.
shell::Status single_call(sqlite3* db, shell::Status s) {
  if (sqlite3_get_autocommit(db)) return s;
  rollback(db);
  if (!s) return s;
  return shell::err("a transaction cannot stay open after a call; run statements together with `batch`");
}

// Keeps the batch's own transaction the only one while its items run.
class BatchScope {
 public:
  explicit BatchScope(Authorizer& a) : a_(&a) { a_->set_in_batch(true); }
  ~BatchScope() { release(); }
  void release() {
    if (a_) a_->set_in_batch(false);
    a_ = nullptr;
  }

 private:
  Authorizer* a_;
};

// A refusal of the guard says why, instead of SQLite's "not authorized".
shell::Status explained(Session& s, shell::Status st) {
  std::string why = s.guard->take_refusal();
  if (!why.empty() && !st) return shell::err(std::move(why));
  return st;
}

}  // namespace

shell::Result<json> select_rows(Session& s, const std::string& query, const json& values, RowForm form) {
  RowSink rows{form};
  Outcome out;
  if (auto st = explained(s, single_call(s.db.get(), run(s, query, values, &rows, out))); !st)
    return shell::err(st.error());
  if (form == RowForm::Objects) return std::move(rows.list);
  // No row at all still names no columns: the page needs none to map nothing.
  json answer = json::object();
  answer["columns"] = rows.columns.is_null() ? json::array() : std::move(rows.columns);
  answer["rows"] = std::move(rows.list);
  return answer;
}

shell::Result<Outcome> execute(Session& s, const std::string& query, const json& values) {
  Outcome out;
  if (auto st = explained(s, single_call(s.db.get(), run(s, query, values, nullptr, out))); !st)
    return shell::err(st.error());
  return out;
}

shell::Result<Outcome> execute_batch(Session& s, const std::vector<BatchItem>& items) {
  sqlite3* db = s.db.get();
  Outcome total;
  // IMMEDIATE takes the write lock up front, where the busy timeout applies.
  if (auto st = exec(db, "BEGIN IMMEDIATE"); !st) return shell::err(st.error());
  BatchScope scope(*s.guard);
  for (const BatchItem& item : items) {
    Outcome one;
    if (auto st = explained(s, run(s, item.query, item.values, nullptr, one)); !st) {
      scope.release();
      rollback(db);
      return shell::err(st.error());
    }
    total.rows_affected += one.rows_affected;
  }
  scope.release();
  if (auto st = exec(db, "COMMIT"); !st) {
    rollback(db);
    return shell::err(st.error());
  }
  total.last_insert_id = sqlite3_last_insert_rowid(db);
  return total;
}

}  // namespace sql
