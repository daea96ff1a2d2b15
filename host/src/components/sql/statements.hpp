// Running the page's statements: `$n` parameters bound from a JSON list,
// rows decoded by each column's declared type.
#pragma once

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

// Every statement of `query` in turn, each committing by itself. `values`
// must be an array with exactly one value for each `$n` up to the highest n.
// Rows as objects keyed by column name, or in the compact form: one list of
// the column names and each row a list of values in that order,
// {"columns": [...], "rows": [[...], ...]}, which is much smaller for many
// rows and lets the page map a row without looking up keys.
enum class RowForm { Objects, Columns };
// The rows as JSON text (shell::json_text), as the page gets them;
// select_rows the same parsed.
shell::Result<json> select_text(Session& s, const std::string& query, const json& values,
                                RowForm form = RowForm::Objects);
shell::Result<json> select_rows(Session& s, const std::string& query, const json& values,
                                RowForm form = RowForm::Objects);
shell::Result<Outcome> execute(Session& s, const std::string& query, const json& values);

// All items inside one transaction: all of them take effect, or none.
shell::Result<Outcome> execute_batch(Session& s, const std::vector<BatchItem>& items);

}  // namespace sql
