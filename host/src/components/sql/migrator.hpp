// Applying registered migrations once per database, with a record of each.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "components/sql/migration.hpp"
#include "components/sql/sqlite_handles.hpp"
#include "shell/result.hpp"

namespace sql {

// The bookkeeping table kept inside every migrated database.
inline constexpr std::string_view kMigrationsTable = "_migrations";

// SHA-384 of the text: 48 raw bytes, as recorded in the bookkeeping table.
std::string migration_checksum(std::string_view text);

// Refuses a database that records a failed migration, a version not in
// `migrations`, or a text that has changed since it was applied; then runs
// each missing version in ascending order, each in its own transaction with
// its record, so a failed one leaves nothing behind and is tried again.
shell::Status apply_migrations(sqlite3* db, std::span<const Migration> migrations);

}  // namespace sql
