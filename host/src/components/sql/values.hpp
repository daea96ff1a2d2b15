// Between JSON values and SQLite: binding a call's values to `$n`
// parameters, and decoding a row's columns by their declared types.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/sql/sqlite_handles.hpp"
#include "shell/result.hpp"

namespace sql {

using json = nlohmann::json;

// Which value parameter `i` (1-based) of the statement takes: "$3" the third.
shell::Result<std::size_t> value_number(sqlite3_stmt* s, int i);

// Null, booleans (as 0/1), numbers and texts; objects and arrays are refused.
// Texts are bound without a copy: `v` must outlive the statement's run.
shell::Status bind_value(sqlite3* db, sqlite3_stmt* s, int i, const json& v, std::size_t number);

// What a column's declared type says about its values (SQLite's own rules
// for type affinity); None when the column has no declared type at all.
enum class Affinity { Integer, Text, Blob, Real, Numeric, None };

struct Column {
  std::string name;
  Affinity affinity;
  int index;
};

// How to turn each row of a stepped statement into an object, or into a
// list of its values in the statement's column order (the compact form).
class RowDecoder {
 public:
  explicit RowDecoder(sqlite3_stmt* s);
  json row(sqlite3_stmt* s) const;
  json values(sqlite3_stmt* s) const;
  // Every column's name in the statement's order, repeated names included.
  json names() const;
  // How long the row's JSON text would be at least, `row` with its names,
  // `values` without: found from the stored values' sizes, so an answer too
  // large to send is seen before any of it is built.
  std::size_t row_size(sqlite3_stmt* s) const;
  std::size_t values_size(sqlite3_stmt* s) const;

 private:
  std::vector<Column> columns_;  // by name, one per name
  std::vector<Column> ordered_;  // as the statement gives them
};

}  // namespace sql
