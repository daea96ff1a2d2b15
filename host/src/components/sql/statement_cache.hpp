// Prepared statements kept per connection by their text. The page repeats a
// few statement texts many times (a save of 60 events carries 1080
// parameters), and preparing one and mapping its `$n` names costs far more
// than running it.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "components/sql/authorizer.hpp"
#include "components/sql/sqlite_handles.hpp"

namespace sql {

struct Prepared {
  Stmt stmt;
  std::vector<std::size_t> numbers;  // value number of each parameter, in parameter order
  std::size_t highest = 0;           // the largest of them
};

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity = 64) : capacity_(capacity) {}
  // The entry for `sql`, now the most recently used; nullptr when absent.
  Prepared* find(const std::string& sql);
  // Keeps `p` under `sql`, dropping the least recently used beyond capacity.
  Prepared* put(const std::string& sql, Prepared p);

 private:
  using Entry = std::pair<std::string, Prepared>;
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// A connection's database with its statements; they are finalised before
// the database closes.
struct Session {
  explicit Session(Db d) : db(std::move(d)), guard(std::make_unique<Authorizer>(db.get())) {}
  Db db;
  std::unique_ptr<Authorizer> guard;  // kept at one address: SQLite holds it
  StatementCache cache;
};

}  // namespace sql
