#include "lib/data_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <glib.h>

#include "config/app_config.hpp"
#include "lib/private_files.hpp"

namespace fs = std::filesystem;

namespace trelvik {

namespace {

// Only this identifier copies the earlier one's data; a build under another
// identifier must not pick up a stranger's database.
constexpr std::string_view kCopyingIdentifier = "ru.qorv.trelvik";
constexpr const char* kSuffixes[] = {"", "-wal", "-shm"};

// "Exists" means its attributes can be read; a dangling link counts too.
bool present(const fs::path& p) {
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

fs::path with_suffix(const fs::path& dir, std::string_view name, std::string_view suffix) {
  std::string n(name);
  n += suffix;
  return dir / n;
}

std::optional<std::string> home_from_passwd() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace

shell::Result<fs::path> resolve_data_dir_from(std::optional<std::string> xdg_data_home, std::optional<std::string> home,
                                              std::string_view identifier) {
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdg_data_home && !xdg_data_home->empty() && fs::path(*xdg_data_home).is_absolute()) {
    return fs::path(*xdg_data_home) / std::string(identifier);
  }
  if (home && !home->empty() && fs::path(*home).is_absolute()) {
    return fs::path(*home) / ".local" / "share" / std::string(identifier);
  }
  return shell::err("cannot determine the data folder: neither XDG_DATA_HOME nor a home folder is set");
}

shell::Result<fs::path> resolve_data_dir() {
  auto home = env("HOME");
  if (!home || home->empty()) home = home_from_passwd();
  return resolve_data_dir_from(env("XDG_DATA_HOME"), home, config::kIdentifier);
}

std::string path_text(const fs::path& p) {
  const std::string& raw = p.native();
  if (g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) return raw;
  g_autofree gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
  return valid;
}

long long now_unix_seconds() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s < 0 ? 0 : static_cast<long long>(s);
}

std::string quarantine_name(long long seconds, int attempt) {
  std::string stem(kDbFileName.substr(0, kDbFileName.size() - 3));  // without ".db"
  std::string name = stem + ".corrupt-" + std::to_string(seconds);
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".db";
}

shell::Result<std::string> db_path_body(const fs::path& data_dir) {
  if (data_dir.empty()) return shell::err("cannot determine the data folder");
  return path_text(data_dir / std::string(kDbFileName));
}

shell::Result<std::string> quarantine_db_body(const fs::path& data_dir, long long now_seconds) {
  return quarantine_db_body(data_dir, now_seconds, [](const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
  });
}

shell::Result<std::string> quarantine_db_body(const fs::path& data_dir, long long now_seconds, const RenameFn& rename) {
  if (now_seconds < 0) now_seconds = 0;
  // An earlier set-aside database (same second, or a clock turned back) must
  // never be overwritten: take the first name none of whose files exist.
  std::string name;
  for (int attempt = 1; attempt <= 1000 && name.empty(); ++attempt) {
    std::string candidate = quarantine_name(now_seconds, attempt);
    bool taken = false;
    for (const char* s : kSuffixes) taken = taken || present(with_suffix(data_dir, candidate, s));
    if (!taken) name = candidate;
  }
  if (name.empty()) return shell::err("cannot set the database aside: no free name in " + path_text(data_dir));

  struct Moved {
    fs::path from, to;
  };
  std::vector<Moved> moved;
  for (const char* s : kSuffixes) {
    fs::path from = with_suffix(data_dir, kDbFileName, s);
    if (!present(from)) continue;
    fs::path to = with_suffix(data_dir, name, s);
    std::error_code ec = rename(from, to);
    if (!ec) {
      moved.push_back({from, to});
      continue;
    }
    std::string text =
        "cannot rename " + path_text(from.filename()) + " to " + path_text(to.filename()) + ": " + ec.message();
    // A database moved without its log would leave that log beside the next
    // new database, which would replay it: put back what was moved.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      std::error_code back = rename(it->to, it->from);
      if (back) text += "; moving " + path_text(it->to.filename()) + " back failed too: " + back.message();
    }
    return shell::err(text);
  }
  return name;
}

shell::Result<std::string> db_path() {
  auto dir = resolve_data_dir();
  if (!dir) return shell::err(dir.error());
  return db_path_body(*dir);
}

shell::Result<std::string> quarantine_db() {
  auto dir = resolve_data_dir();
  if (!dir) return shell::err(dir.error());
  return quarantine_db_body(*dir, now_unix_seconds());
}

namespace {

// "Exists" in the folder `dir`, as present() says of a path.
bool present_at(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Copies the earlier database together with its -wal/-shm, or nothing: each
// file goes to a temporary name first, and only when every copy succeeded
// are they put in place, the database last so that it never shows up
// without the log that belongs to it. Both folders are held open, so no
// name on the way is resolved again between the checks and the copies.
void copy_legacy_database(int earlier, int data_dir) {
  auto name = [](std::string_view base, std::string_view s) { return std::string(base) + std::string(s); };
  std::vector<std::string> suffixes;
  for (const char* s : kSuffixes) {
    if (present_at(earlier, name(kLegacyDbFileName, s))) suffixes.emplace_back(s);
  }
  bool earlier_has_wal = false;
  for (const auto& s : suffixes) earlier_has_wal = earlier_has_wal || s == "-wal";
  // A log of some other database left here would be replayed into the copy.
  if (!earlier_has_wal && present_at(data_dir, name(kDbFileName, "-wal"))) return;

  auto temp_of = [&](const std::string& s) { return name(kDbFileName, s + ".copying"); };
  auto drop = [&](const std::string& n) { ::unlinkat(data_dir, n.c_str(), 0); };
  for (const auto& s : suffixes) {
    // Never through a link: one would bring in another program's file.
    if (copy_regular_file(earlier, name(kLegacyDbFileName, s), data_dir, temp_of(s))) {
      for (const auto& t : suffixes) drop(temp_of(t));
      return;
    }
  }
  std::vector<std::string> placed;
  for (auto it = suffixes.rbegin(); it != suffixes.rend(); ++it) {  // logs first, database last
    std::string to = name(kDbFileName, *it);
    if (::renameat(data_dir, temp_of(*it).c_str(), data_dir, to.c_str()) != 0) {
      // Our own copies only: the earlier folder still holds the originals.
      for (const auto& p : placed) drop(p);
      for (const auto& t : suffixes) drop(temp_of(t));
      return;
    }
    placed.push_back(to);
  }
}

void copy_legacy_backups(int earlier, int data_dir) {
  const std::string folder(kBackupsDirName);
  // The backup folder is read only when it is one, as the backups themselves are.
  Fd source(::openat(earlier, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!source) return;
  // Ours only: a link planted in its place would have the copies replace
  // files wherever it leads.
  Fd target = make_private_folder_at(data_dir, folder);
  if (!target) return;
  DIR* listing = ::fdopendir(::dup(source.get()));
  if (!listing) return;
  while (const dirent* e = ::readdir(listing)) {
    std::string name = path_text(fs::path(e->d_name));
    if (!name.starts_with(kLegacyBackupPrefix)) continue;
    std::string renamed = std::string(kBackupPrefix) + name.substr(kLegacyBackupPrefix.size());
    // A link, FIFO or folder is skipped.
    (void)copy_regular_file(source.get(), e->d_name, target.get(), renamed);
  }
  ::closedir(listing);
}

}  // namespace

bool holds_quarantined_database(const fs::path& data_dir) {
  std::string prefix(kDbFileName.substr(0, kDbFileName.size() - 3));  // without ".db"
  prefix += ".corrupt-";
  std::error_code ec;
  fs::directory_iterator it(data_dir, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    if (path_text(it->path().filename()).starts_with(prefix)) return true;
  }
  return false;
}

void migrate_legacy_data(const fs::path& given_dir, std::string_view identifier) {
  if (identifier != kCopyingIdentifier) return;
  // "/x/ru.qorv.trelvik/" names the same folder; its parent is /x.
  fs::path data_dir = given_dir.has_filename() ? given_dir : given_dir.parent_path();
  if (data_dir.empty() || !data_dir.has_parent_path() || data_dir.parent_path() == data_dir) return;
  fs::path earlier = data_dir.parent_path() / std::string(config::kLegacyIdentifier);
  if (present(data_dir / std::string(kDbFileName))) return;
  // A database set aside means this folder has had one of its own: the
  // person chose to start again, and the earlier data must not come back.
  if (holds_quarantined_database(data_dir)) return;
  // The earlier folder itself, never a link to some other program's folder.
  Fd from(::open(earlier.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!from) return;
  // Only a database file of its own: a link may lead to any program's database.
  struct stat st {};
  if (::fstatat(from.get(), std::string(kLegacyDbFileName).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return;
  if (make_private_folder(data_dir, FolderLink::follow)) return;
  Fd to(::open(data_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));  // the data folder may be a link of the person's
  if (!to) return;
  copy_legacy_database(from.get(), to.get());
  copy_legacy_backups(from.get(), to.get());
}

void migrate_legacy_data() {
  auto dir = resolve_data_dir();
  if (!dir) return;
  migrate_legacy_data(*dir, config::kIdentifier);
}

}  // namespace trelvik
