/*
 * Writes text into sealed memory files and maps such files for reading. A SealedWriter takes any
 * number of writes, then finish seals the file and hands over its descriptor. On the reading side,
 * map and map_range both run check before map_checked, so nothing is mapped whose seals and size
 * were not verified. SealedText owns its mapping but not the descriptor, which stays the caller's
 * to close.
 */
#include "shell/sealed_text.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr int kNeededSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

}  // namespace

SealedWriter::SealedWriter(const char* name) {
  fd_ = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd_ < 0) error_ = std::string("cannot make a memory file: ") + std::strerror(errno);
}

SealedWriter::~SealedWriter() {
  if (fd_ >= 0) close(fd_);
}

bool SealedWriter::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest; an interrupted
    // one is tried again.
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = std::string("cannot write a memory file: ") + std::strerror(errno);
      close(fd_);
      fd_ = -1;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int SealedWriter::finish() {
  if (fd_ < 0) return -1;
  // F_SEAL_SEAL also fixes the set of seals itself.
  if (fcntl(fd_, F_ADD_SEALS, kNeededSeals | F_SEAL_SEAL) != 0) {
    error_ = std::string("cannot seal a memory file: ") + std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return -1;
  }
  int fd = fd_;
  // Ownership passes to the caller, so the destructor must not close it; later calls to write or
  // finish fail.
  fd_ = -1;
  return fd;
}

SealedText::~SealedText() { unmap(); }

// The source is emptied, otherwise both objects would unmap the same memory.
SealedText::SealedText(SealedText&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      size_(std::exchange(o.size_, 0)),
      base_(std::exchange(o.base_, nullptr)),
      mapped_(std::exchange(o.mapped_, 0)) {}

SealedText& SealedText::operator=(SealedText&& o) noexcept {
  if (this != &o) {
    unmap();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    base_ = std::exchange(o.base_, nullptr);
    mapped_ = std::exchange(o.mapped_, 0);
  }
  return *this;
}

bool SealedText::check(int fd, std::size_t cap, std::size_t& size, std::string& error) {
  // Only a sealed file keeps what was checked: anything else could be
  // changed or cut short by the sender while it is read here.
  int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kNeededSeals) != kNeededSeals) {
    error = "the text is not in a sealed memory file";
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    error = "the text's memory file cannot be read";
    return false;
  }
  size = static_cast<std::size_t>(st.st_size);
  if (size > cap) {
    error = "the text is longer than " + std::to_string(cap) + " bytes";
    return false;
  }
  return true;
}

bool SealedText::map(int fd, std::size_t cap, std::string& error) {
  std::size_t size = 0;
  if (!check(fd, cap, size, error)) return false;
  return map_checked(fd, 0, size, error);
}

bool SealedText::map_range(int fd, std::size_t cap, std::size_t from, std::size_t size, std::string& error) {
  std::size_t whole = 0;
  if (!check(fd, cap, whole, error)) return false;
  // Written without from + size, which could overflow.
  if (from > whole || size > whole - from) {
    error = "the text lies beyond the end of its memory file";
    return false;
  }
  return map_checked(fd, from, size, error);
}

bool SealedText::map_checked(int fd, std::size_t from, std::size_t size, std::string& error) {
  unmap();
  // mmap rejects a length of zero, so an empty text succeeds with no mapping and null data.
  if (size == 0) return true;
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // The offset given to mmap must be a multiple of the page size. With 4096-byte pages, from 5000
  // and size 100 give start 4096 and length 1004, and the text begins 904 bytes into the mapping.
  std::size_t start = from / page * page;
  std::size_t length = from - start + size;
  // Populated at once: one call instead of a page fault per 4 KB read.
  void* p = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(start));
  if (p == MAP_FAILED) {
    error = std::string("cannot map the text: ") + std::strerror(errno);
    return false;
  }
  base_ = p;
  mapped_ = length;
  data_ = static_cast<char*>(p) + (from - start);
  size_ = size;
  return true;
}

void SealedText::unmap() {
  // Needs the address and length mmap was given, not the text's own, which may start later.
  // Clearing the fields makes a second call harmless.
  if (base_) munmap(base_, mapped_);
  base_ = data_ = nullptr;
  mapped_ = size_ = 0;
}

}  // namespace shell
