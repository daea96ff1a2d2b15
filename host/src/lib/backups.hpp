// The automatic backups: plain text files in the `backups` folder of the data
// folder. The host never looks into a backup: it stores the page's text under
// a dated name, lists the names, reads one back and keeps the newest seven.
// Bodies take the data folder as an argument so tests run on real folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.hpp"

namespace trelvik {

inline constexpr std::size_t kBackupsKept = 7;

// Starts with "trelvik-" and ends with ".json"; nothing else is looked at.
bool is_backup_name(std::string_view name);
// A calendar date written YYYY-MM-DD ("2026-10-27"), as the dated names
// that retention counts and prunes, or one with the time of day after it
// (YYYY-MM-DD-HHMMSS), a safety copy's, which is kept: "", "1" or
// "2026-02-30" is none.
bool is_backup_date(std::string_view date);
// "trelvik-" + four digits "-" two digits "-" two digits + ".json": the only
// names retention may delete.
bool is_dated_backup_name(std::string_view name);
// A backup name made only of ASCII letters, digits, "-" and ".": no separator
// or other character that could lead out of the backup folder.
bool is_readable_backup_name(std::string_view name);

// Body of `write_backup`: the content goes to "<name>.tmp", is flushed to
// disk, renamed over "trelvik-<date>.json" and the folder is flushed too, so
// the final name never holds a partial file. Then the dated backups beyond
// the newest seven are deleted, never the one just written and never a
// folder. Answers the written file's full path as text.
shell::Result<std::string> write_backup_body(const std::filesystem::path& data_dir, std::string_view date,
                                             std::string_view content);
// Body of `last_backup`: the greatest backup name, none when there is none
// or the folder cannot be read.
std::optional<std::string> last_backup_body(const std::filesystem::path& data_dir);
// Body of `list_backups`: the names `read_backup` accepts, greatest first.
std::vector<std::string> list_backups_body(const std::filesystem::path& data_dir);
// Body of `read_backup`: the whole text of that backup file.
shell::Result<std::string> read_backup_body(const std::filesystem::path& data_dir, std::string_view name);

// The four commands as the dispatcher calls them: resolve the data folder,
// then the body. Only an unresolvable data folder makes the listing fail.
shell::Result<nlohmann::json> write_backup(std::string_view date, std::string_view content);
shell::Result<nlohmann::json> last_backup();
shell::Result<nlohmann::json> list_backups();
shell::Result<nlohmann::json> read_backup(std::string_view name);

}  // namespace trelvik
