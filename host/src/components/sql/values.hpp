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

// How to write each row of a stepped statement as JSON text: an object, or a
// list of its values in the statement's column order (the compact form).
// Rows are written as they are read, with no JSON value built for each: at
// 10,000 rows those values and their copies cost more than the reading.
class RowDecoder {
 public:
  explicit RowDecoder(sqlite3_stmt* s);
  void write_row(sqlite3_stmt* s, std::string& out) const;
  void write_values(sqlite3_stmt* s, std::string& out) const;
  // Every column's name in the statement's order, repeated names included.
  std::string names() const;

 private:
  std::vector<Column> columns_;  // by name, one per name
  std::vector<Column> ordered_;  // as the statement gives them
  std::vector<std::string> keys_;  // columns_' names written as JSON, with the colon
};

}  // namespace sql
