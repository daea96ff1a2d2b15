#include "components/sql/database.hpp"
#include "components/sql/statements.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <system_error>

#include <glib.h>

namespace fs = std::filesystem;

namespace sql {

namespace {

// How long a statement waits for another connection's write lock before it
// fails with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

bool probe_json() {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return false;
  }
  Db db(raw);
  return exec(db.get(), "SELECT json_valid('[1]'), json_extract('{\"a\":1}', '$.a')").ok();
}

bool available_here(const Feature& f) {
  if (f.label == "JSON functions") return probe_json();
  if (f.label == "thread safety") return sqlite3_threadsafe() != 0;
  std::string option(f.compile_option);
  return sqlite3_compileoption_used(option.c_str()) != 0;
}

bool present(const fs::path& p) {
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

}  // namespace

const std::vector<Feature>& features() {
  static const std::vector<Feature> list{
      {"JSON functions", "", true},
      {"FTS3", "ENABLE_FTS3", true},
      {"FTS4", "ENABLE_FTS4", true},
      {"FTS5", "ENABLE_FTS5", true},
      {"R-Tree", "ENABLE_RTREE", true},
      {"dbstat", "ENABLE_DBSTAT_VTAB", true},
      {"column metadata", "ENABLE_COLUMN_METADATA", true},
      {"unlock notify", "ENABLE_UNLOCK_NOTIFY", true},
      {"thread safety", "", true},
      // Only sharpens the query planner; the distribution's library lacks it.
      {"STAT4", "ENABLE_STAT4", false},
  };
  return list;
}

std::vector<std::string> missing_features(const std::function<bool(const Feature&)>& available, bool required) {
  std::vector<std::string> out;
  for (const Feature& f : features()) {
    if (f.required == required && !available(f)) out.emplace_back(f.label);
  }
  return out;
}

shell::Status check_library() {
  static std::once_flag once;
  static std::string verdict;
  std::call_once(once, [] {
    auto join = [](const std::vector<std::string>& names) {
      std::string s;
      for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
      return s;
    };
    auto optional = missing_features(available_here, false);
    if (!optional.empty()) {
      // A fact about this system, not a fault: the debug log only.
      g_debug("SQLite %s lacks %s; continuing without", sqlite3_libversion(), join(optional).c_str());
    }
    auto required = missing_features(available_here, true);
    if (!required.empty()) {
      verdict =
          "the SQLite library " + std::string(sqlite3_libversion()) + " lacks required features: " + join(required);
    }
  });
  if (!verdict.empty()) return shell::err(verdict);
  return shell::ok_status();
}

shell::Result<Db> open_database(const fs::path& file) {
  if (auto lib = check_library(); !lib) return shell::err(lib.error());
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return shell::err("cannot create the folder " + file.parent_path().string() + ": " + ec.message());

  // An empty file (a creation cut short) is as good as none.
  std::error_code size_ec;
  bool is_new = !present(file) || fs::file_size(file, size_ec) == 0;
  // A log left without its database (a set-aside that failed half-way) would
  // be replayed into the new file; refuse rather than mix two databases.
  fs::path wal = file;
  wal += "-wal";
  if (is_new && present(wal)) {
    return shell::err("cannot create " + file.filename().string() + ": the write-ahead log " + wal.filename().string() +
                      " of another database is still beside it");
  }

  // Made here, for its owner alone: SQLite would create it readable to all,
  // and gives its log and shared-memory files the database file's mode.
  if (!present(file)) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  sqlite3* raw = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return shell::err(db ? errmsg(db.get()) : std::string(sqlite3_errstr(rc)));
  sqlite3_extended_result_codes(db.get(), 1);
  // Nothing the library builds may outgrow an answer: a statement asking for
  // a gigabyte is refused at once, not after the memory is taken.
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxAnswerBytes));
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Statements come from page script: no FTS3 tokenizer registered by its
  // address, and no hand-made writes to the schema or to shadow tables,
  // either of which lets a statement make the library read or call wild
  // memory.
  int tokenizer = -1;
  int defensive = -1;
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, &tokenizer);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
  if (tokenizer != 0 || defensive != 1) {
    return shell::err("the SQLite library cannot turn off FTS3 tokenizer registration or turn on defensive mode");
  }

  // page_size only takes effect before the first write, so it goes first.
  if (auto s = exec(db.get(),
                    "PRAGMA page_size = 4096; PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL; "
                    "PRAGMA temp_store = FILE;");
      !s) {
    return shell::err(s.error());
  }
  if (is_new) {
    if (auto s = exec(db.get(), "PRAGMA journal_mode = WAL;"); !s) return shell::err(s.error());
  }
  // A library built without foreign keys accepts the pragma and ignores it.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db.get(), "PRAGMA foreign_keys", -1, &check, nullptr) != SQLITE_OK) {
    return shell::err(errmsg(db.get()));
  }
  Stmt fk(check);
  if (sqlite3_step(fk.get()) != SQLITE_ROW || sqlite3_column_int(fk.get(), 0) != 1) {
    return shell::err("the SQLite library does not enforce foreign keys");
  }
  return db;
}

}  // namespace sql
