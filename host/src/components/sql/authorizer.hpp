// The guard every connection keeps for its whole life: a statement may not
// attach another database file or write one (ATTACH, VACUUM INTO), nor point
// temporary files elsewhere; inside a batch it may not begin or end a
// transaction either. Statements are checked when they are prepared.
#pragma once

#include <sqlite3.h>

namespace sql {

class Authorizer {
 public:
  explicit Authorizer(sqlite3* db);
  ~Authorizer();
  Authorizer(const Authorizer&) = delete;
  Authorizer& operator=(const Authorizer&) = delete;

  // Entering or leaving a batch expires the prepared statements, so a kept
  // one is checked again under the rule now in force.
  void set_in_batch(bool on);

  // What the last refusals were about; reading clears them.
  bool take_refused_transaction();
  bool take_refused_file();

  // The texts of those refusals.
  static constexpr const char* kTransactionText = "statements that begin or end a transaction cannot run inside a batch";
  static constexpr const char* kFileText = "statements that attach or write other database files are not allowed";

 private:
  static int check(void* self, int action, const char* a, const char* b, const char* db_name, const char* trigger);
  void install();
  sqlite3* db_;
  bool in_batch_ = false;
  bool refused_transaction_ = false;
  bool refused_file_ = false;
};

}  // namespace sql
