// The files the page may read and write: only paths the user picked in a file
// dialog during this process. Shared by the dialog component (which adds to
// it) and the file component (which asks it); safe from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace fs_access {

// A read follows every link to the file itself; a write follows the links
// of the folders on the way but never one at the last step, the file's own
// name.
enum class Access { read, write };

class FileScope {
 public:
  // A picked file. `recursive` also allows everything below it (a folder).
  void allow(const std::filesystem::path& picked, bool recursive = false);
  // The real path `p` comes to, links resolved as `access` says, when that
  // real path was picked (or lies below a folder picked with `recursive`);
  // nothing otherwise. A link inside a picked folder therefore opens only
  // what lies inside the picked folders, wherever the link points.
  std::optional<std::filesystem::path> resolve(const std::filesystem::path& p, Access access = Access::read) const;
  bool allows(const std::filesystem::path& p, Access access = Access::read) const {
    return resolve(p, access).has_value();
  }

 private:
  bool matches(const std::filesystem::path& p) const;
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> trees_;
};

}  // namespace fs_access
