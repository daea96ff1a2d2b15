// The guard every connection keeps for its whole life: a statement may not
// attach another database file or write one (ATTACH, VACUUM INTO), nor point
// temporary files elsewhere; it may not call fts3_tokenizer, which hands out
// and takes native code addresses; it may read pragmas but set none; inside
// a batch it may not begin or end a transaction either. Statements are checked when they are prepared.
#pragma once

#include <string>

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

  // Why the last refusal happened, in the words the caller is told instead
  // of SQLite's "not authorized"; empty when nothing was refused. Reading
  // clears it.
  std::string take_refusal();

  static constexpr const char* kTransactionText =
      "statements that begin or end a transaction cannot run inside a batch";
  static constexpr const char* kFileText = "statements that attach or write other database files are not allowed";
  static constexpr const char* kTokenizerText = "the function fts3_tokenizer is not allowed";
  // Follows "PRAGMA <name>".
  static constexpr const char* kPragmaText = " cannot be set: statements may read pragmas, not change them";

 private:
  static int check(void* self, int action, const char* a, const char* b, const char* db_name, const char* trigger);
  int refuse(std::string why);
  void install();
  sqlite3* db_;
  bool in_batch_ = false;
  std::string refusal_;
};

}  // namespace sql
