#include "components/sql/authorizer.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace sql {

namespace {

// Pragmas whose argument names what to look at, not a value to set. Every
// other argument is a setting, and a setting from page script could starve
// the whole process (hard_heap_limit) or weaken the file (synchronous); the
// connection's own settings are made before the guard is installed, and the
// page sets none of its own.
constexpr std::array<std::string_view, 9> kQueryPragmas{
    "foreign_key_check", "foreign_key_list", "index_info", "index_list",  "index_xinfo",
    "integrity_check",   "quick_check",      "table_info", "table_xinfo",
};

bool query_pragma(const char* name) {
  return name && std::any_of(kQueryPragmas.begin(), kQueryPragmas.end(),
                             [name](std::string_view p) { return sqlite3_stricmp(name, p.data()) == 0; });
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
      // `b` is the argument; a plain read has none.
      if (b && !query_pragma(a)) return me->refuse("PRAGMA " + std::string(a) + kPragmaText);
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
