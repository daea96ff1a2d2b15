// The database schema as the four migrations of "sqlite:trelvik.db".
#pragma once

#include <span>
#include <string_view>

#include "components/sql/migration.hpp"

namespace trelvik {

inline constexpr std::string_view kDbConnection = "sqlite:trelvik.db";

// Versions 1 to 4, in order. The texts are stored databases' history: a
// changed byte makes every existing database refuse to load.
std::span<const sql::Migration> schema_migrations();

// What the SQL component is constructed with.
sql::MigrationMap app_migrations();

}  // namespace trelvik
