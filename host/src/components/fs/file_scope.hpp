// The files the page may read and write: only paths the user picked in a file
// dialog during this process. Shared by the dialog component (which adds to
// it), the file component (which opens through it) and the opener (which
// asks it); safe from any thread.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "shell/files.hpp"

namespace fs_access {

// A read follows every link to the file itself; a write follows the links
// of the folders on the way but never one at the last step, the file's own
// name.
enum class Access { read, write };

// Where a scoped path is opened: below the descriptor of a folder held since
// it was picked (a picked folder, or the folder of a picked file), so that
// a folder swapped for a link after the check leads nowhere.
struct Target {
  std::shared_ptr<const shell::Fd> folder;
  std::filesystem::path below;  // relative, without links or ".."; "." for the folder itself
  std::filesystem::path real;   // the checked real path, for messages
};

class FileScope {
 public:
  // A picked file. `recursive` also allows everything below it (a folder).
  void allow(const std::filesystem::path& picked, bool recursive = false);
  // A file chosen in the save dialog: when it is a link, the file it leads to
  // is what is granted, and that path is answered for the page to write;
  // any other name is granted and answered as chosen.
  std::filesystem::path allow_saved(const std::filesystem::path& chosen);
  // Where `p` is opened when the real path it comes to, links resolved as
  // `access` says, was picked (or lies below a folder picked with
  // `recursive`); nothing otherwise. A link inside a picked folder therefore
  // opens only what lies inside the picked folders, wherever it points.
  std::optional<Target> resolve(const std::filesystem::path& p, Access access = Access::read) const;

 private:
  void allow_file(const std::filesystem::path& real);
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, Target> files_;
  std::map<std::filesystem::path, std::shared_ptr<const shell::Fd>> trees_;
};

}  // namespace fs_access
