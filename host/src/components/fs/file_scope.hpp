// The files the page may read and write: only paths the user picked in a file
// dialog during this process. Shared by the dialog component (which adds to
// it) and the file component (which asks it); safe from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace fs_access {

// "/a/./b//c/../d" → "/a/b/d": lexical, no disk access; ".." never climbs
// above the root. A relative path stays relative (and is never allowed).
std::filesystem::path normalize(const std::filesystem::path& p);

class FileScope {
 public:
  // A picked file. `recursive` also allows everything below it (a folder).
  void allow(const std::filesystem::path& picked, bool recursive = false);
  // The path, or the file it resolves to, was picked (or lies below a
  // folder picked with `recursive`).
  bool allows(const std::filesystem::path& p) const;

 private:
  bool matches(const std::filesystem::path& p) const;
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> trees_;
};

}  // namespace fs_access
