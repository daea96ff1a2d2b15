// Running the page's statements: `$n` parameters bound from a JSON list,
// rows decoded into JSON objects by each column's declared type.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/sql/statement_cache.hpp"
#include "shell/result.hpp"

namespace sql {

using json = nlohmann::json;

struct Outcome {
  long long rows_affected = 0;
  long long last_insert_id = 0;
};

struct BatchItem {
  std::string query;
  json values;  // an array
};

// A select whose answer would pass this much JSON text is refused before it
// is built: every byte of a blob becomes a number of a list, in host memory
// and in the page's.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{64} << 20;

// Every statement of `query` in turn, each committing by itself. `values`
// must be an array with exactly one value for each `$n` up to the highest n.
// Rows as objects keyed by column name, or in the compact form: one list of
// the column names and each row a list of values in that order,
// {"columns": [...], "rows": [[...], ...]}, which is much smaller for many
// rows and lets the page map a row without looking up keys.
enum class RowForm { Objects, Columns };
shell::Result<json> select_rows(Session& s, const std::string& query, const json& values,
                                RowForm form = RowForm::Objects);
shell::Result<Outcome> execute(Session& s, const std::string& query, const json& values);

// All items inside one transaction: all of them take effect, or none.
shell::Result<Outcome> execute_batch(Session& s, const std::vector<BatchItem>& items);

}  // namespace sql
