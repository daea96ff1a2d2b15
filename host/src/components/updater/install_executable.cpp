/*
 * Checks a new program image and swaps it in for the installed one. check_replaceable asks whether
 * the folder allows a rename, check_package compares the image's ELF header with the running
 * program's and looks for truncation, and replace_executable writes the bytes to a temporary file
 * beside the target, then renames it into place. replace_executable runs neither check itself, so
 * they belong before it.
 */
#include "components/updater/install_executable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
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
  // The file must already exist, since replace_executable takes the new file's mode from it.
  struct stat st {};
  if (::stat(executable.c_str(), &st) != 0)
    return shell::err(os_error("cannot install the update: " + executable.string()));
  return shell::ok_status();
}

namespace {

// What the checks need of an ELF header, read in the file's own byte order.
struct ElfHeader {
  unsigned char elf_class = 0, byte_order = 0, os_abi = 0;
  std::uint16_t type = 0, machine = 0, ph_size = 0, ph_count = 0;
  std::uint64_t ph_offset = 0;
};

constexpr unsigned char kClass32 = 1, kClass64 = 2;
constexpr std::uint16_t kExecutable = 2, kShared = 3;  // ET_EXEC, ET_DYN

// Gathers n bytes from the most significant down, walking backwards for little-endian input: bytes
// 02 00 give 2 there and 512 as big-endian. Nothing is bounds-checked here, so callers must know
// that at + n lies within b.
std::uint64_t read_uint(std::string_view b, std::size_t at, std::size_t n, bool big_endian) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    auto byte = static_cast<unsigned char>(b[at + (big_endian ? i : n - 1 - i)]);
    v = v << 8 | byte;
  }
  return v;
}

std::optional<ElfHeader> read_elf_header(std::string_view b) {
  if (b.size() < 52 || !b.starts_with("\x7f"
                                      "ELF"))
    return std::nullopt;
  ElfHeader h;
  h.elf_class = static_cast<unsigned char>(b[4]);
  h.byte_order = static_cast<unsigned char>(b[5]);
  h.os_abi = static_cast<unsigned char>(b[7]);
  const bool wide = h.elf_class == kClass64, big = h.byte_order == 2;
  if ((h.elf_class != kClass32 && !wide) || (h.byte_order != 1 && !big) || b[6] != 1) return std::nullopt;
  // A 64-bit header takes 64 bytes, not 52, and the fields read below reach up to byte 58.
  if (wide && b.size() < 64) return std::nullopt;
  h.type = static_cast<std::uint16_t>(read_uint(b, 16, 2, big));
  h.machine = static_cast<std::uint16_t>(read_uint(b, 18, 2, big));
  h.ph_offset = wide ? read_uint(b, 32, 8, big) : read_uint(b, 28, 4, big);
  h.ph_size = static_cast<std::uint16_t>(read_uint(b, wide ? 54 : 42, 2, big));
  h.ph_count = static_cast<std::uint16_t>(read_uint(b, wide ? 56 : 44, 2, big));
  return h;
}

// The program headers' table and every segment's bytes are inside the file:
// a package cut short still has a good header.
bool program_headers_inside(std::string_view b, const ElfHeader& h) {
  const bool wide = h.elf_class == kClass64, big = h.byte_order == 2;
  // The entry size must match exactly, because the loop reads fields at fixed places in each
  // entry.
  if (h.ph_count == 0 || h.ph_size != (wide ? 56 : 32)) return false;
  const std::uint64_t size = b.size();
  // Subtracting from size, instead of adding to the offset, cannot wrap around however large the
  // offset is. Passing this also keeps the loop's reads inside b.
  if (h.ph_offset > size || std::uint64_t{h.ph_count} * h.ph_size > size - h.ph_offset) return false;
  for (std::size_t i = 0; i < h.ph_count; ++i) {
    std::size_t at = static_cast<std::size_t>(h.ph_offset) + i * h.ph_size;
    std::uint64_t offset = wide ? read_uint(b, at + 8, 8, big) : read_uint(b, at + 4, 4, big);
    std::uint64_t length = wide ? read_uint(b, at + 32, 8, big) : read_uint(b, at + 16, 4, big);
    // With a size of 100 and an offset of 90, a length of 10 passes and 11 fails.
    if (offset > size || length > size - offset) return false;
  }
  return true;
}

}  // namespace

shell::Status check_package(std::string_view bytes, std::string_view running) {
  auto got = read_elf_header(bytes);
  if (!got) return shell::err("the package is not an executable for this system");
  auto own = read_elf_header(running);
  // A package built for another processor or system installs fine and then never starts.
  if (!own || got->elf_class != own->elf_class || got->byte_order != own->byte_order || got->machine != own->machine ||
      got->os_abi != own->os_abi)
    return shell::err("the package is an executable for another processor or system, not for this one");
  // Position-independent programs carry ET_DYN, as shared libraries do, so both types pass.
  if (got->type != kExecutable && got->type != kShared)
    return shell::err("the package is not a program: an ELF file of another kind (an object file or a core dump)");
  if (!program_headers_inside(bytes, *got))
    return shell::err("the package is damaged or cut short: its program headers lie outside it");
  return shell::ok_status();
}

shell::Status check_package(std::string_view bytes) {
  // Read once and kept, as only the header is compared and 64 bytes hold either size. A failed
  // open or read leaves an empty string, and then every package is refused.
  static const std::string running = [] {
    char head[64] = {};
    int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? ::read(fd, head, sizeof head) : -1;
    if (fd >= 0) ::close(fd);
    return std::string(head, n > 0 ? static_cast<std::size_t>(n) : 0);
  }();
  return check_package(bytes, running);
}

shell::Status replace_executable(const std::filesystem::path& executable, std::string_view bytes) {
  const std::filesystem::path dir = executable.parent_path();
  struct stat old {};
  if (::stat(executable.c_str(), &old) != 0) return shell::err(os_error("cannot read " + executable.string()));
  // In the target's own folder, so the rename stays within one file system and swaps the name in
  // one step.
  std::string temp = (dir / ("." + executable.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return shell::err(os_error("cannot write beside " + executable.string()));
  auto fail = [&](const std::string& what) {
    // The message is built first, because close and unlink may change errno.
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
    // write may take fewer bytes than asked, so the next round goes on from here.
    done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file as 0600, so the old mode is put back with execute for the owner
  // added: 0644 becomes 0744.
  if (::fchmod(fd, (old.st_mode & 07777) | S_IXUSR) != 0) return fail("cannot make " + temp + " executable");
  // The contents must reach the disk before the name changes, or a crash could leave the name on
  // an incomplete file.
  if (::fsync(fd) != 0) return fail("cannot flush " + temp);
  if (::close(fd) != 0) {
    // Linux releases the descriptor even when close fails, so fail must not close it again.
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
