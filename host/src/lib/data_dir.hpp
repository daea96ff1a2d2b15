// The per-user data folder and the database file in it: where it is, setting
// a damaged database aside, and the one-time copy of the earlier identifier's
// data. Plain functions over explicit paths and clock so they can be tested
// on real files in a temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "shell/result.hpp"

namespace trelvik {

inline constexpr std::string_view kDbFileName = "trelvik.db";
inline constexpr std::string_view kLegacyDbFileName = "kobu.db";
inline constexpr std::string_view kBackupsDirName = "backups";
inline constexpr std::string_view kBackupPrefix = "trelvik-";
inline constexpr std::string_view kLegacyBackupPrefix = "kobu-";

// `$XDG_DATA_HOME` (when absolute) or `<home>/.local/share`, joined with the
// identifier. The inputs are passed in so tests need not touch the
// environment; empty optionals mean "not set".
shell::Result<std::filesystem::path> resolve_data_dir_from(std::optional<std::string> xdg_data_home,
                                                           std::optional<std::string> home,
                                                           std::string_view identifier);
// The same, read from this process's environment and the password database.
shell::Result<std::filesystem::path> resolve_data_dir();

// A path as display text: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& p);

// Whole seconds since 1970 by the system clock, 0 when the clock reads earlier.
long long now_unix_seconds();

// "trelvik.corrupt-<seconds>.db", or with "-<n>" after the seconds for n ≥ 2.
std::string quarantine_name(long long seconds, int attempt = 1);

// Body of `db_path`: the database's full path as text.
shell::Result<std::string> db_path_body(const std::filesystem::path& data_dir);
// Body of `quarantine_db`: renames the database and its -wal/-shm to the
// first free quarantine name (none of the three exists yet) and answers the
// name. When a later rename fails, the ones done are undone so that no log is
// left beside the next new database without its own.
shell::Result<std::string> quarantine_db_body(const std::filesystem::path& data_dir, long long now_seconds);
// The same with the rename step given, so a failing rename can be tested.
using RenameFn = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;
shell::Result<std::string> quarantine_db_body(const std::filesystem::path& data_dir, long long now_seconds,
                                              const RenameFn& rename);

// The commands as the dispatcher calls them: resolve the folder, then the body.
shell::Result<std::string> db_path();
shell::Result<std::string> quarantine_db();

// True when the folder holds a database set aside by `quarantine_db`.
bool holds_quarantined_database(const std::filesystem::path& data_dir);

// Setup step: copies the earlier identifier's database (with its log, or not
// at all) and its backups when this folder has never held a database (none
// now, none set aside). Never reports; the earlier folder is only read.
void migrate_legacy_data(const std::filesystem::path& data_dir, std::string_view identifier);
// The same for the resolved data folder and this application's identifier.
void migrate_legacy_data();

}  // namespace trelvik
