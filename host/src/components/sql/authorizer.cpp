#include "components/sql/authorizer.hpp"

namespace sql {

Authorizer::Authorizer(sqlite3* db) : db_(db) { install(); }
Authorizer::~Authorizer() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

void Authorizer::install() { sqlite3_set_authorizer(db_, check, this); }

void Authorizer::set_in_batch(bool on) {
  in_batch_ = on;
  install();  // setting it again expires the prepared statements
}

bool Authorizer::take_refused_transaction() {
  bool r = refused_transaction_;
  refused_transaction_ = false;
  return r;
}

bool Authorizer::take_refused_file() {
  bool r = refused_file_;
  refused_file_ = false;
  return r;
}

int Authorizer::check(void* self, int action, const char* a, const char*, const char*, const char*) {
  auto* me = static_cast<Authorizer*>(self);
  switch (action) {
    case SQLITE_ATTACH:
      // A plain VACUUM attaches a nameless temporary database of its own;
      // every other attach (VACUUM INTO among them) names a file.
      if (a && *a == '\0') return SQLITE_OK;
      me->refused_file_ = true;
      return SQLITE_DENY;
    case SQLITE_DETACH:
      me->refused_file_ = true;
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      if (a && (sqlite3_stricmp(a, "temp_store_directory") == 0 || sqlite3_stricmp(a, "data_store_directory") == 0)) {
        me->refused_file_ = true;
        return SQLITE_DENY;
      }
      return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      if (!me->in_batch_) return SQLITE_OK;
      me->refused_transaction_ = true;
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

}  // namespace sql
