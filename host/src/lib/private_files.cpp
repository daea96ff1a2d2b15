#include "lib/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace trelvik {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::error_code os_error(int code) { return {code, std::generic_category()}; }

// Sets the mode only when it differs, and never through a link: the entry
// was just seen not to be one, and only the owner can swap it meanwhile. A
// refused change is skipped (see secure_data_folder).
void narrow(const fs::path& p, const struct stat& st, mode_t mode) {
  if ((st.st_mode & 07777) != mode) std::ignore = ::fchmodat(AT_FDCWD, p.c_str(), mode, 0);
}

}  // namespace

Fd create_private_file_at(int dir, const std::string& name) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  Fd fd(::openat(dir, name.c_str(), kFlags, kFileMode));
  if (!fd && errno == EEXIST && ::unlinkat(dir, name.c_str(), 0) == 0)
    fd = Fd(::openat(dir, name.c_str(), kFlags, kFileMode));
  return fd;
}

Fd create_private_file(const fs::path& path) { return create_private_file_at(AT_FDCWD, path.string()); }

bool is_link(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::error_code copy_regular_file(int from_dir, const std::string& from, int to_dir, const std::string& to) {
  Fd in = shell::checked_regular(Fd(::openat(from_dir, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
  if (!in) return os_error(errno);
  Fd out = create_private_file_at(to_dir, to);
  if (!out) return os_error(errno);
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out.get(), buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return os_error(errno);
      done += w;
    }
  }
  if (int code = out.close()) return os_error(code);
  return {};
}

Fd make_private_folder_at(int dir, const std::string& name) {
  if (::mkdirat(dir, name.c_str(), kFolderMode) != 0 && errno != EEXIST) return Fd();
  Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return fd;  // ELOOP for a link, ENOTDIR for a file
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Fd();
  if ((st.st_mode & 07777) != kFolderMode && ::fchmod(fd.get(), kFolderMode) != 0) return Fd();
  return fd;
}

std::error_code make_private_folder(const fs::path& dir, FolderLink links) {
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (ec) return ec;
  if (::mkdir(dir.c_str(), kFolderMode) != 0 && errno != EEXIST) return os_error(errno);
  struct stat st {};
  if ((links == FolderLink::follow ? ::stat(dir.c_str(), &st) : ::lstat(dir.c_str(), &st)) != 0) return os_error(errno);
  if (S_ISLNK(st.st_mode)) return os_error(ELOOP);
  if (!S_ISDIR(st.st_mode)) return os_error(ENOTDIR);
  // The umask may have narrowed a new folder further, an old one may be wider.
  if ((st.st_mode & 07777) != kFolderMode && ::chmod(dir.c_str(), kFolderMode) != 0) return os_error(errno);
  return {};
}

void secure_data_folder(const fs::path& dir) {
  if (make_private_folder(dir, FolderLink::follow)) return;
  std::error_code ec;
  // Links are not followed into: what they point at is not the data folder's.
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) narrow(it->path(), st, kFolderMode);
    else if (S_ISREG(st.st_mode)) narrow(it->path(), st, kFileMode);
  }
}

}  // namespace trelvik
