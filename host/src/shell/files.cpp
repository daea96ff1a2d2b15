#include "shell/files.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace shell {

namespace fsys = std::filesystem;

void Fd::reset(int fd) {
  // A failure's errno outlives the descriptors closed on the way out.
  int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  errno = saved;
}

int Fd::close() {
  int r = ::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

Fd checked_regular(Fd f) {
  if (!f) return f;
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return Fd();
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return Fd();
  }
  ::fcntl(f.get(), F_SETFL, ::fcntl(f.get(), F_GETFL) & ~O_NONBLOCK);
  return f;
}

Fd open_regular_file(const fsys::path& p, Links links) {
  // Non-blocking, so the open of a FIFO does not wait for a writer (it is
  // refused once open).
  return checked_regular(
      Fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0))));
}

Result<std::string> read_regular_file(const fsys::path& p, Links links, std::size_t max) {
  auto failed = [&](int error) { return err("failed to read " + p.string() + ": " + std::strerror(error)); };
  Fd f = open_regular_file(p, links);
  if (!f) return failed(errno);
  std::string out;
  if (int e = read_all(f.get(), out, max)) return failed(e);
  return out;
}

bool path_within(const fsys::path& p, const fsys::path& root) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

namespace {

// openat with O_NOFOLLOW, a link answered as ELOOP: O_DIRECTORY meets a
// link as ENOTDIR.
Fd open_no_link(int dir, const std::string& name, int flags, mode_t mode) {
  Fd fd(::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd && errno == ENOTDIR) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
    else errno = ENOTDIR;
  }
  return fd;
}

// Only a path that stays below: what openat2 allows of ".." depends on the
// folders, so none is taken by either way.
bool stays_below(const fsys::path& below) {
  if (below.is_absolute()) return false;
  return std::none_of(below.begin(), below.end(), [](const fsys::path& part) { return part == ".."; });
}

}  // namespace

Fd open_beneath_by_walk(int dir, const fsys::path& below, int flags, mode_t mode) {
  if (!stays_below(below)) {
    errno = EXDEV;
    return Fd();
  }
  std::vector<std::string> steps;
  for (const fsys::path& part : below) {
    if (!part.empty() && part != ".") steps.push_back(part.string());
  }
  if (steps.empty()) steps.push_back(".");
  Fd held;
  int at = dir;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    held = open_no_link(at, steps[i], O_PATH | O_DIRECTORY, 0);
    if (!held) return Fd();
    at = held.get();
  }
  Fd last = open_no_link(at, steps.back(), flags, mode);
  // O_PATH with O_NOFOLLOW opens a link itself instead of refusing it.
  if (last && (flags & O_PATH)) {
    struct stat st {};
    if (::fstat(last.get(), &st) != 0) return Fd();
    if (S_ISLNK(st.st_mode)) {
      errno = ELOOP;
      return Fd();
    }
  }
  return last;
}

Fd open_beneath(int dir, const fsys::path& below, int flags, mode_t mode) {
  if (!stays_below(below)) {
    errno = EXDEV;
    return Fd();
  }
  static std::atomic<bool> kernel_has_openat2{true};
  if (kernel_has_openat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const char* name = below.empty() ? "." : below.c_str();
    Fd fd(static_cast<int>(::syscall(SYS_openat2, dir, name, &how, sizeof how)));
    if (fd || errno != ENOSYS) return fd;
    kernel_has_openat2.store(false, std::memory_order_relaxed);
  }
  return open_beneath_by_walk(dir, below, flags, mode);
}

}  // namespace shell
