#include "components/updater/install_executable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace updater {

namespace {

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// Why `path` cannot be written, from errno after a refused access check.
std::string not_writable(const std::string& path) {
  const std::string head = "cannot install the update: ";
  if (errno == EACCES || errno == EPERM) return head + "no permission to write to " + path;
  if (errno == EROFS) return head + path + " is on a read-only file system";
  return head + "cannot write to " + path + " (" + std::strerror(errno) + ")";
}

}  // namespace

shell::Status check_replaceable(const std::filesystem::path& executable) {
  const std::filesystem::path dir = executable.parent_path();
  // The install is a rename in the folder, so that is all that is asked: a
  // program the user keeps read-only (0555) in a folder of their own still
  // updates. The effective ids decide what the rename may do.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return shell::err(not_writable("the folder " + dir.string()));
  struct stat st {};
  if (::stat(executable.c_str(), &st) != 0)
    return shell::err(os_error("cannot install the update: " + executable.string()));
  return shell::ok_status();
}

std::string_view elf_header(std::string_view bytes) {
  return bytes.size() >= 64 && bytes.starts_with(
                                   "\x7f"
                                   "ELF")
             ? bytes.substr(0, 20)
             : std::string_view();
}

shell::Status check_package(std::string_view bytes, std::string_view running) {
  std::string_view got = elf_header(bytes);
  if (got.empty()) return shell::err("the package is not an executable for this system");
  // Class (EI_CLASS, byte 4), byte order (EI_DATA, 5) and machine (e_machine,
  // bytes 18-19) as the running program's: a package built for another
  // processor installs fine and then never starts.
  auto same = [&](std::size_t at, std::size_t n) { return got.substr(at, n) == running.substr(at, n); };
  if (running.size() < 20 || !same(4, 2) || !same(18, 2))
    return shell::err("the package is an executable for another processor or system, not for this one");
  return shell::ok_status();
}

shell::Status check_package(std::string_view bytes) {
  static const std::string running = [] {
    char head[64] = {};
    int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? ::read(fd, head, sizeof head) : -1;
    if (fd >= 0) ::close(fd);
    return std::string(elf_header(std::string_view(head, n > 0 ? static_cast<std::size_t>(n) : 0)));
  }();
  return check_package(bytes, running);
}

shell::Status replace_executable(const std::filesystem::path& executable, std::string_view bytes) {
  const std::filesystem::path dir = executable.parent_path();
  struct stat old {};
  if (::stat(executable.c_str(), &old) != 0) return shell::err(os_error("cannot read " + executable.string()));
  std::string temp = (dir / ("." + executable.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return shell::err(os_error("cannot write beside " + executable.string()));
  auto fail = [&](const std::string& what) {
    shell::Status s = shell::err(os_error(what));
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return s;
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write " + temp);
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, (old.st_mode & 07777) | S_IXUSR) != 0) return fail("cannot make " + temp + " executable");
  if (::fsync(fd) != 0) return fail("cannot flush " + temp);
  if (::close(fd) != 0) {
    fd = -1;
    return fail("cannot close " + temp);
  }
  fd = -1;
  if (::rename(temp.c_str(), executable.c_str()) != 0) return fail("cannot replace " + executable.string());
  // The rename itself reaches the disk with the folder.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return shell::ok_status();
}

}  // namespace updater
