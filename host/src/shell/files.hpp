// File descriptors and the opens that must not be fooled by what is planted
// in a folder: regular files only (a FIFO or a device never blocks or floods
// a read), and paths below a folder's descriptor that never pass a link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "shell/result.hpp"

namespace shell {

// A file descriptor closed on every path out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) reset(std::exchange(o.fd_, -1));
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1);
  // Closes now and answers errno of a failed close (0 when it worked).
  int close();

 private:
  int fd_;
};

// Whether an open goes through a link in the file's own place: `refuse`
// fails with ELOOP there, for files that must be our own.
enum class Links { follow, refuse };

// `p` opened for reading when it is a regular file: a FIFO or device fails
// with EINVAL (its open never waits for a writer), a folder with EISDIR, a
// link with ELOOP when links are refused. The descriptor is blocking, as
// readers expect; an empty Fd with errno on failure.
Fd open_regular_file(const std::filesystem::path& p, Links links);
// The same for a descriptor already open (made non-blocking by its opener).
Fd checked_regular(Fd f);

inline constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

// The whole file, read to its end (not to the size it had) into `out`, at
// most `max` bytes: a longer one fails with EFBIG. Answers errno, 0 on success.
template <class Bytes>
int read_all(int fd, Bytes& out, std::size_t max = kNoBound) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  auto size = static_cast<std::size_t>(st.st_size);
  if (size > max) return EFBIG;
  // Sized from the file's own size, one byte more so that a file that grew
  // meanwhile is seen: a 10 MB file then costs the kernel's one copy.
  out.resize(size + 1);
  std::size_t at = 0;
  for (;;) {
    if (at == out.size()) {
      if (out.size() > max) return EFBIG;
      out.resize(std::min(out.size() * 2, max == kNoBound ? out.size() * 2 : max + 1));
    }
    ssize_t n = ::read(fd, out.data() + at, out.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    at += static_cast<std::size_t>(n);
  }
  if (at > max) return EFBIG;
  out.resize(at);
  return 0;
}

// A regular file's whole content (see open_regular_file); an error text
// "failed to read <p>: <reason>" otherwise.
Result<std::string> read_regular_file(const std::filesystem::path& p, Links links, std::size_t max = kNoBound);

// Whether `p` is `root` itself or lies below it, compared by whole names
// ("/a/bc" is not within "/a/b"); both as written, nothing resolved.
bool path_within(const std::filesystem::path& p, const std::filesystem::path& root);

// Opens `below` (relative, without "..") under the folder `dir` as openat(2)
// would with `flags`, but through no link at all, neither in its folders
// nor at its last step (ELOOP), and never out of `dir` (EXDEV): openat2's
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or, on a kernel without it, a walk
// one folder at a time. An empty `below` is `dir` itself. An empty Fd with errno on
// failure; the descriptor is close-on-exec.
Fd open_beneath(int dir, const std::filesystem::path& below, int flags, mode_t mode = 0);
// The walk alone, as a kernel without openat2 gets it.
Fd open_beneath_by_walk(int dir, const std::filesystem::path& below, int flags, mode_t mode = 0);

}  // namespace shell
