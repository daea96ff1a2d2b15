// Long texts between the host and the web process's extension travel as
// sealed memory files: the sender writes the bytes once, seals the file
// against any change of size or content, and hands over its descriptor; the
// receiver checks the seals and the size before it maps the file. Shared by
// the host and the extension, so this part depends on nothing but libc.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// The longest text either side maps; a larger file is refused unread.
inline constexpr std::size_t kSealedTextCap = std::size_t{1} << 30;

// Texts from this many bytes (characters, on the page) on go through the
// extension; shorter ones stay on the script message path, where a call
// costs less than a file made, sealed and mapped.
inline constexpr std::size_t kPipeLong = 64 * 1024;

// Writes pieces into a new memory file; `finish` seals it and answers its
// descriptor, which the caller owns (-1 on a failure, with `error` set).
// `name` is what the file shows as in the process's descriptors.
class SealedWriter {
 public:
  explicit SealedWriter(const char* name);
  ~SealedWriter();
  SealedWriter(const SealedWriter&) = delete;
  SealedWriter& operator=(const SealedWriter&) = delete;
  bool write(std::string_view bytes);
  int finish();
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// A received file mapped for reading: `data` stays valid until destroyed.
class SealedText {
 public:
  SealedText() = default;
  ~SealedText();
  SealedText(SealedText&& o) noexcept;
  SealedText& operator=(SealedText&& o) noexcept;
  SealedText(const SealedText&) = delete;
  SealedText& operator=(const SealedText&) = delete;

  // Maps `fd` (not taken: the caller closes it) when it is a memory file
  // sealed against growing, shrinking and writing, of at most `cap` bytes;
  // otherwise answers false with `error` saying why.
  bool map(int fd, std::size_t cap, std::string& error);
  // The same checks, then only bytes [from, from + size) of the file mapped:
  // one text of several the file holds.
  bool map_range(int fd, std::size_t cap, std::size_t from, std::size_t size, std::string& error);
  // The checks alone: answers the file's size, or false with `error`.
  static bool check(int fd, std::size_t cap, std::size_t& size, std::string& error);
  std::string_view view() const { return {static_cast<const char*>(data_), size_}; }
  const void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  bool map_checked(int fd, std::size_t from, std::size_t size, std::string& error);
  void unmap();
  void* data_ = nullptr;  // the first byte asked for
  std::size_t size_ = 0;
  void* base_ = nullptr;  // the mapping, from a page boundary
  std::size_t mapped_ = 0;
};

}  // namespace shell
