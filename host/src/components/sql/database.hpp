// Opening a database file with the settings every connection must have.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/sql/sqlite_handles.hpp"
#include "shell/result.hpp"

namespace sql {

// Names of the library features in `features` that `available` denies.
// `required` selects the features a database cannot be used without, as
// opposed to the ones only worth a warning.
struct Feature {
  std::string_view label;
  std::string_view compile_option;  // as sqlite3_compileoption_used() knows it; empty = probed otherwise
  bool required;
};
const std::vector<Feature>& features();
std::vector<std::string> missing_features(const std::function<bool(const Feature&)>& available, bool required);

// Checks the linked library once per process; later calls repeat the verdict.
shell::Status check_library();

// Creates the folder and the file when missing and applies the per-connection
// settings: foreign keys, synchronous FULL, temp store FILE, page size 4096,
// a busy timeout, and write-ahead logging for a file created here.
shell::Result<Db> open_database(const std::filesystem::path& file);

}  // namespace sql
