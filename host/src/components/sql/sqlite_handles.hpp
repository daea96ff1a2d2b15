// Owning handles for SQLite objects, and the small helpers every caller needs.
#pragma once

#include <memory>
#include <string>

#include <sqlite3.h>

#include "shell/result.hpp"

namespace sql {

struct DbCloser {
  // close_v2 defers the close until every statement is finalised, so the
  // order in which handles go away does not matter.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

inline std::string errmsg(sqlite3* db) {
  if (!db) return "out of memory";
  if ((sqlite3_errcode(db) & 0xff) == SQLITE_TOOBIG) {
    int most = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
    return std::string(sqlite3_errmsg(db)) + ": a text or blob may hold at most " + std::to_string(most >> 20) +
           " MiB here";
  }
  return sqlite3_errmsg(db);
}

// Runs one or more statements that take no parameters and return no rows.
inline shell::Status exec(sqlite3* db, const char* sql) {
  char* raw = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &raw);
  std::unique_ptr<char, decltype(&sqlite3_free)> msg(raw, &sqlite3_free);
  if (rc != SQLITE_OK) return shell::err(msg ? std::string(msg.get()) : std::string(sqlite3_errstr(rc)));
  return shell::ok_status();
}

// Best effort: after a failure the error to report is the first one.
inline void rollback(sqlite3* db) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }

}  // namespace sql
