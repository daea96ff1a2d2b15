#include "lib/backups.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <glib.h>

#include "lib/data_dir.hpp"
#include "lib/private_files.hpp"
#include "shell/utf8_json.hpp"

namespace fs = std::filesystem;

namespace trelvik {

namespace {

constexpr std::string_view kBackupSuffix = ".json";
constexpr std::string_view kTempSuffix = ".tmp";
// Any other name would never be pruned: it does not sort among the dates.
constexpr std::string_view kBadDate =
    "bad date: a backup's date is a calendar date written YYYY-MM-DD, or YYYY-MM-DD-HHMMSS for a safety copy";

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// Writes, flushes and closes; the first failure answers its errno.
int write_durably(const fs::path& path, std::string_view content) {
  Fd fd = create_private_file(path);
  if (fd.get() < 0) return errno;
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // On disk before the rename: a power cut must not leave the final name
  // pointing at an empty or partial file.
  if (::fsync(fd.get()) != 0) return errno;
  return fd.close();
}

// Makes the rename itself durable. The backup's bytes are already on disk, so
// a folder that cannot be flushed (some file systems refuse) changes nothing
// about what a later read finds.
void flush_folder(const fs::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

bool is_folder(const fs::directory_entry& e) {
  std::error_code ec;
  return e.symlink_status(ec).type() == fs::file_type::directory;
}

bool is_regular(const fs::directory_entry& e) {
  std::error_code ec;
  return e.symlink_status(ec).type() == fs::file_type::regular;
}

// Entry names of the folder as text that pass `keep`; nullopt when the folder
// cannot be opened. Entries that cannot be read are skipped.
template <class Keep>
std::optional<std::vector<std::string>> names_in(const fs::path& dir, Keep keep,
                                                 std::error_code* open_error = nullptr) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    if (open_error) *open_error = ec;
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = path_text(it->path().filename());
    if (keep(name, *it)) out.push_back(std::move(name));
  }
  return out;
}

fs::path backups_dir(const fs::path& data_dir) { return data_dir / std::string(kBackupsDirName); }

// A backup folder that is a link would put the backups, and what is read
// back as one, anywhere: it counts as no folder.
std::string linked_folder(const fs::path& dir) {
  return path_text(dir) + " is a symbolic link, and backups are kept only in a folder of the data folder's own";
}

// Deletes the oldest dated backups until at most seven remain. Only dated
// names count and go: a stray file such as trelvik-notes.json, a safety copy
// with the time in its name or a folder is never touched, and neither is the
// file just written, whatever its name.
void prune(const fs::path& dir, const std::vector<std::string>& dated, std::string_view written) {
  std::size_t excess = dated.size() > kBackupsKept ? dated.size() - kBackupsKept : 0;
  for (const std::string& name : dated) {
    if (excess == 0) break;
    if (name == written) continue;
    std::error_code ignored;  // a failed delete is left for the next write
    fs::remove(dir / name, ignored);
    --excess;
  }
}

}  // namespace

bool is_backup_name(std::string_view name) { return name.starts_with(kBackupPrefix) && name.ends_with(kBackupSuffix); }

namespace {

// Four digits "-" two digits "-" two digits, a date or not.
bool date_shaped(std::string_view date) {
  if (date.size() != 10) return false;
  for (std::size_t i = 0; i < date.size(); ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? date[i] != '-' : !ascii_digit(date[i])) return false;
  }
  return true;
}

int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

bool is_backup_date(std::string_view date) {
  if (!date_shaped(date.substr(0, 10))) return false;
  std::chrono::year_month_day day{std::chrono::year(number(date.substr(0, 4))),
                                  std::chrono::month(static_cast<unsigned>(number(date.substr(5, 2)))),
                                  std::chrono::day(static_cast<unsigned>(number(date.substr(8, 2))))};
  if (!day.ok()) return false;
  if (date.size() == 10) return true;
  // A safety copy's: the time of day after the date, "-HHMMSS".
  std::string_view time = date.substr(10);
  if (time.size() != 7 || time[0] != '-' || !std::all_of(time.begin() + 1, time.end(), ascii_digit)) return false;
  return number(time.substr(1, 2)) < 24 && number(time.substr(3, 2)) < 60 && number(time.substr(5, 2)) < 60;
}

bool is_dated_backup_name(std::string_view name) {
  if (!is_backup_name(name)) return false;
  return date_shaped(name.substr(kBackupPrefix.size(), name.size() - kBackupPrefix.size() - kBackupSuffix.size()));
}

bool is_readable_backup_name(std::string_view name) {
  return is_backup_name(name) && std::all_of(name.begin(), name.end(), [](char c) {
           return ascii_letter(c) || ascii_digit(c) || c == '-' || c == '.';
         });
}

shell::Result<std::string> write_backup_body(const fs::path& data_dir, std::string_view date,
                                             std::string_view content) {
  if (!is_backup_date(date)) return shell::err(std::string(kBadDate));
  if (data_dir.empty()) return shell::err("cannot determine the data folder");
  fs::path dir = backups_dir(data_dir);
  if (is_link(dir)) return shell::err("cannot write the backup: " + linked_folder(dir));
  if (std::error_code ec = make_private_folder(dir))
    return shell::err("cannot create " + path_text(dir) + ": " + ec.message());

  std::string name = std::string(kBackupPrefix) + std::string(date) + std::string(kBackupSuffix);
  fs::path final_path = dir / name;
  fs::path temp_path = dir / (name + std::string(kTempSuffix));
  if (int code = write_durably(temp_path, content)) {
    return shell::err("cannot write " + path_text(temp_path) + ": " + errno_text(code));
  }
  std::error_code ec;
  fs::rename(temp_path, final_path, ec);
  if (ec) return shell::err("cannot rename " + path_text(temp_path) + " to " + name + ": " + ec.message());
  flush_folder(dir);

  std::error_code open_error;
  auto dated = names_in(
      dir, [](const std::string& n, const fs::directory_entry& e) { return is_dated_backup_name(n) && !is_folder(e); },
      &open_error);
  if (!dated) return shell::err("cannot read the folder " + path_text(dir) + ": " + open_error.message());
  std::sort(dated->begin(), dated->end());
  prune(dir, *dated, name);
  return path_text(final_path);
}

std::optional<std::string> last_backup_body(const fs::path& data_dir) {
  if (is_link(backups_dir(data_dir))) return std::nullopt;
  auto names = names_in(backups_dir(data_dir),
                        [](const std::string& n, const fs::directory_entry&) { return is_backup_name(n); });
  if (!names || names->empty()) return std::nullopt;
  return *std::max_element(names->begin(), names->end());
}

std::vector<std::string> list_backups_body(const fs::path& data_dir) {
  if (is_link(backups_dir(data_dir))) return {};
  // Only what read_backup will read: a FIFO or a link under a backup's name is none.
  auto names = names_in(backups_dir(data_dir), [](const std::string& n, const fs::directory_entry& e) {
    return is_readable_backup_name(n) && is_regular(e);
  });
  if (!names) return {};
  std::sort(names->begin(), names->end(), std::greater<>());
  return std::move(*names);
}

shell::Result<std::string> read_backup_body(const fs::path& data_dir, std::string_view name) {
  if (!is_readable_backup_name(name)) return shell::err("bad name");
  if (data_dir.empty()) return shell::err("cannot determine the data folder");
  fs::path dir = backups_dir(data_dir);
  fs::path path = dir / std::string(name);
  if (is_link(dir)) return shell::err("cannot read " + path_text(path) + ": " + linked_folder(dir));
  // Read straight into the answer's text: a second 10 MB buffer made each
  // read touch twice the fresh memory.
  // Never through a link: one in the backup folder would hand out a file from anywhere.
  auto text = shell::read_regular_file(path, shell::Links::refuse);
  if (!text) {
    struct stat st {};
    bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode)) {
      return shell::err("cannot read " + path_text(path) +
                        ": it is a symbolic link, and backups are read only from files in the backup folder");
    }
    if (there && !S_ISREG(st.st_mode)) {
      return shell::err("cannot read " + path_text(path) +
                        ": it is not a regular file, and backups are read only from files in the backup folder");
    }
    // The failure in GLib's words, as the page has always been told it.
    g_autofree gchar* contents = nullptr;
    g_autoptr(GError) error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, nullptr, &error)) return shell::err(error->message);
    return shell::err(text.error());
  }
  // Valid UTF-8 without NUL, as GLib's check has always read it.
  if (!shell::is_utf8(*text) || text->find('\0') != std::string::npos) {
    return shell::err(path_text(path) + " is not UTF-8 text");
  }
  return std::move(*text);
}

shell::Result<nlohmann::json> write_backup(std::string_view date, std::string_view content) {
  // The date is checked before the folder is even resolved.
  if (!is_backup_date(date)) return shell::err(std::string(kBadDate));
  auto dir = resolve_data_dir();
  if (!dir) return shell::err(dir.error());
  auto path = write_backup_body(*dir, date, content);
  if (!path) return shell::err(path.error());
  return nlohmann::json(std::move(path.value()));
}

shell::Result<nlohmann::json> last_backup() {
  auto dir = resolve_data_dir();
  if (!dir) return shell::err(dir.error());
  auto name = last_backup_body(*dir);
  return name ? nlohmann::json(*name) : nlohmann::json(nullptr);
}

shell::Result<nlohmann::json> list_backups() {
  auto dir = resolve_data_dir();
  if (!dir) return shell::err(dir.error());
  return nlohmann::json(list_backups_body(*dir));
}

shell::Result<nlohmann::json> read_backup(std::string_view name) {
  if (!is_readable_backup_name(name)) return shell::err("bad name");
  auto dir = resolve_data_dir();
  if (!dir) return shell::err(dir.error());
  auto text = read_backup_body(*dir, name);
  if (!text) return shell::err(text.error());
  return nlohmann::json(std::move(text.value()));
}

}  // namespace trelvik
