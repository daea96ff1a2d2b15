/*
 * Brings one database's schema up to the registered list. apply_migrations() reads the bookkeeping
 * rows through read_applied(), compares each with its registered text, and only then hands the
 * versions without a row to run_one(). The checks all come before the first run, so a refused
 * database gets no schema change from the list.
 */
#include "components/sql/migrator.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include <glib.h>

namespace sql {

namespace {

// One bookkeeping row. `checksum` holds raw digest bytes, not hex, so it compares directly with
// what migration_checksum() returns.
struct Applied {
  long long version;
  bool success;
  std::string checksum;
};

std::string table() { return std::string(kMigrationsTable); }

shell::Result<Stmt> prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return shell::err(errmsg(db));
  }
  return Stmt(raw);
}

// The rows are copied out, so the statement is finalised before any migration begins.
shell::Result<std::vector<Applied>> read_applied(sqlite3* db) {
  auto stmt = prepare(db, "SELECT version, success, checksum FROM " + table() + " ORDER BY version");
  if (!stmt) return shell::err(stmt.error());
  std::vector<Applied> out;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    sqlite3_stmt* s = stmt->get();
    // The pointer is good only until the next step or finalise, so the bytes are copied below. A
    // NULL or zero-length blob gives a null pointer and becomes an empty string.
    const void* blob = sqlite3_column_blob(s, 2);
    int n = sqlite3_column_bytes(s, 2);
    out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int(s, 1) != 0,
                   blob ? std::string(static_cast<const char*>(blob), static_cast<std::size_t>(n)) : std::string()});
  }
  // Any code but SQLITE_DONE means the list may be cut short, and a missing row would make an
  // applied migration run again.
  if (rc != SQLITE_DONE) return shell::err(errmsg(db));
  return out;
}

std::string label(const Migration& m) { return std::to_string(m.version) + " (" + std::string(m.description) + ")"; }

shell::Status run_one(sqlite3* db, const Migration& m) {
  auto started = std::chrono::steady_clock::now();
  // A failed BEGIN opened no transaction, so this exit needs no rollback; later failures up to the
  // commit go through fail().
  if (auto s = exec(db, "BEGIN IMMEDIATE"); !s) return shell::err("migration " + label(m) + " failed: " + s.error());
  auto fail = [&](const std::string& why) {
    rollback(db);
    return shell::err("migration " + label(m) + " failed: " + why);
  };
  // A string_view need not end in a zero byte, which exec() relies on.
  std::string text(m.sql);
  if (auto s = exec(db, text.c_str()); !s) return fail(s.error());

  // The record joins the schema change in one transaction, so neither can be stored without the
  // other. The -1 stands until the time is filled in after the commit.
  auto insert = prepare(db, "INSERT INTO " + table() +
                                " (version, description, success, checksum, execution_time)"
                                " VALUES (?1, ?2, TRUE, ?3, -1)");
  if (!insert) return fail(insert.error());
  std::string sum = migration_checksum(m.sql);
  sqlite3_bind_int64(insert->get(), 1, m.version);
  sqlite3_bind_text(insert->get(), 2, m.description.data(), static_cast<int>(m.description.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(insert->get(), 3, sum.data(), static_cast<int>(sum.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(insert->get()) != SQLITE_DONE) return fail(errmsg(db));
  // A commit can fail and leave the transaction open, for example when the database is busy, so
  // fail() rolls it back.
  if (auto s = exec(db, "COMMIT"); !s) return fail(s.error());

  // The time is known only once the transaction has committed.
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  auto update = prepare(db, "UPDATE " + table() + " SET execution_time = ?1 WHERE version = ?2");
  if (!update) return shell::err(update.error());
  sqlite3_bind_int64(update->get(), 1, static_cast<sqlite3_int64>(elapsed.count()));
  sqlite3_bind_int64(update->get(), 2, m.version);
  if (sqlite3_step(update->get()) != SQLITE_DONE) return shell::err(errmsg(db));
  return shell::ok_status();
}

}  // namespace

std::string migration_checksum(std::string_view text) {
  g_autoptr(GChecksum) sum = g_checksum_new(G_CHECKSUM_SHA384);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[48];
  // Goes in as the buffer's size and comes back as the digest's length, 384 / 8 = 48.
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  return std::string(reinterpret_cast<const char*>(digest), len);
}

shell::Status apply_migrations(sqlite3* db, std::span<const Migration> migrations) {
  if (migrations.empty()) return shell::ok_status();
  std::string create = "CREATE TABLE IF NOT EXISTS " + table() +
                       " (\n"
                       "    version BIGINT PRIMARY KEY,\n"
                       "    description TEXT NOT NULL,\n"
                       "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                       "    success BOOLEAN NOT NULL,\n"
                       "    checksum BLOB NOT NULL,\n"
                       "    execution_time BIGINT NOT NULL\n"
                       ")";
  if (auto s = exec(db, create.c_str()); !s) return shell::err(s.error());

  // The pointers refer into the caller's span, which must stay in place during this call. When a
  // version is repeated, the last entry wins.
  std::map<long long, const Migration*> known;
  for (const Migration& m : migrations) known[m.version] = &m;

  auto applied = read_applied(db);
  if (!applied) return shell::err(applied.error());
  std::map<long long, bool> done;
  for (const Applied& a : *applied) {
    if (!a.success) {
      return shell::err("migration " + std::to_string(a.version) +
                        " is recorded as failed in this database; it has to be repaired before use");
    }
    auto it = known.find(a.version);
    if (it == known.end()) {
      return shell::err("migration " + std::to_string(a.version) +
                        " is recorded in this database but is not known to this version of the program");
    }
    if (a.checksum != migration_checksum(it->second->sql)) {
      return shell::err("migration " + label(*it->second) +
                        " was changed after it was applied to this database: its checksum differs");
    }
    done[a.version] = true;
  }
  for (const auto& [version, m] : known) {  // the map keeps versions ascending
    // Only the record decides, not the highest version: with 1 and 3 recorded and 1, 2 and 3
    // registered, 2 runs now.
    if (done.count(version)) continue;
    // The first failure stops the run; versions committed before it stay applied and are skipped
    // next time.
    if (auto s = run_one(db, *m); !s) return s;
  }
  return shell::ok_status();
}

}  // namespace sql
