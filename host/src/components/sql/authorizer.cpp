#include "components/sql/authorizer.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace sql {

namespace {

// The settings every connection is opened with, and the ones that would let
// a statement weaken durability (a lost commit at a power cut), locking (a
// second connection reading half a write) or the schema's consistency.
constexpr std::array<std::string_view, 15> kGuardedPragmas{
    "auto_vacuum",  "busy_timeout",       "checkpoint_fullfsync",
    "foreign_keys", "fullfsync",          "ignore_check_constraints",
    "journal_mode", "legacy_alter_table", "locking_mode",
    "page_size",    "schema_version",     "synchronous",
    "temp_store",   "trusted_schema",     "writable_schema",
};

// Its value may be read but never set.
bool guarded_pragma(const char* name) {
  return name && std::any_of(kGuardedPragmas.begin(), kGuardedPragmas.end(), [name](std::string_view p) {
           return sqlite3_strnicmp(name, p.data(), static_cast<int>(p.size())) == 0 && name[p.size()] == '\0';
         });
}

}  // namespace

Authorizer::Authorizer(sqlite3* db) : db_(db) { install(); }
Authorizer::~Authorizer() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

void Authorizer::install() { sqlite3_set_authorizer(db_, check, this); }

void Authorizer::set_in_batch(bool on) {
  in_batch_ = on;
  install();  // setting it again expires the prepared statements
}

std::string Authorizer::take_refusal() { return std::exchange(refusal_, std::string()); }

int Authorizer::refuse(std::string why) {
  refusal_ = std::move(why);
  return SQLITE_DENY;
}

int Authorizer::check(void* self, int action, const char* a, const char* b, const char*, const char*) {
  auto* me = static_cast<Authorizer*>(self);
  switch (action) {
    case SQLITE_ATTACH:
      // A plain VACUUM attaches a nameless temporary database of its own;
      // every other attach (VACUUM INTO among them) names a file.
      if (a && *a == '\0') return SQLITE_OK;
      return me->refuse(kFileText);
    case SQLITE_DETACH: return me->refuse(kFileText);
    case SQLITE_PRAGMA:
      if (a && (sqlite3_stricmp(a, "temp_store_directory") == 0 || sqlite3_stricmp(a, "data_store_directory") == 0)) {
        return me->refuse(kFileText);
      }
      // `b` is the value being set; a read has none.
      if (b && guarded_pragma(a)) {
        return me->refuse("PRAGMA " + std::string(a) +
                          " cannot be changed: it keeps the database durable, locked and consistent");
      }
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      // Its one-argument form answers a tokenizer's address, its two-argument
      // form makes FTS3 call through any address given.
      if (b && sqlite3_stricmp(b, "fts3_tokenizer") == 0) return me->refuse(kTokenizerText);
      return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      if (!me->in_batch_) return SQLITE_OK;
      return me->refuse(kTransactionText);
    default: return SQLITE_OK;
  }
}

}  // namespace sql
