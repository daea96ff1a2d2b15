#include "components/fs/file_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>

namespace fs_access {

namespace fsys = std::filesystem;

namespace {

// How many links a chosen name may pass through, as the kernel's own bound.
constexpr int kMaxLinks = 40;

// Where `p` is on the disk: every link resolved, or, with `follow_last`
// false or for a file that does not exist yet (a save dialog's new name),
// every link but the last step's, which stays as it is. Nothing when the
// folder it lies in cannot be resolved.
std::optional<fsys::path> real_path(const fsys::path& p, bool follow_last) {
  std::error_code ec;
  if (follow_last) {
    fsys::path r = fsys::canonical(p, ec);
    if (!ec) return r;
  }
  fsys::path name = p.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  fsys::path folder = fsys::canonical(p.parent_path(), ec);
  if (ec) return std::nullopt;
  return folder / name;
}

// The folder at the real path `folder`, reached through no link, so that the
// descriptor kept is the folder that was checked.
std::shared_ptr<const shell::Fd> open_folder(const fsys::path& folder) {
  shell::Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) return nullptr;
  shell::Fd fd = shell::open_beneath(root.get(), folder.relative_path(), O_PATH | O_DIRECTORY);
  if (!fd) return nullptr;
  return std::make_shared<const shell::Fd>(std::move(fd));
}

}  // namespace

void FileScope::allow_file(const fsys::path& real) {
  if (files_.contains(real)) return;
  auto folder = open_folder(real.parent_path());
  if (folder) files_[real] = Target{std::move(folder), real.filename(), real};
}

void FileScope::allow(const fsys::path& picked, bool recursive) {
  if (!picked.is_absolute()) return;
  std::lock_guard lock(mutex_);
  if (recursive) {
    auto r = real_path(picked, true);
    if (!r || trees_.contains(*r)) return;
    if (auto folder = open_folder(*r)) trees_[*r] = std::move(folder);
    return;
  }
  // The file it is, and the picked name itself: a write to a picked link
  // then meets the link's own refusal, not a scope's.
  for (bool follow : {true, false})
    if (auto r = real_path(picked, follow)) allow_file(*r);
}

fsys::path FileScope::allow_saved(const fsys::path& chosen) {
  if (!chosen.is_absolute()) return chosen;
  // The dialog asked whether to replace the file the name shows, and the
  // person said yes: a link there is followed now, once, and what it leads
  // to is the file saved; nothing is resolved again at the write.
  fsys::path p = chosen;
  for (int i = 0; i < kMaxLinks; ++i) {
    auto r = real_path(p, false);
    if (!r) break;
    struct stat st {};
    if (::lstat(r->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      std::lock_guard lock(mutex_);
      allow_file(*r);
      // A name that is no link is answered as chosen: its folders' links
      // resolve to the same granted path at the write.
      return i == 0 ? chosen : *r;
    }
    std::error_code ec;
    fsys::path to = fsys::read_symlink(*r, ec);
    if (ec) break;
    p = to.is_absolute() ? to : r->parent_path() / to;
  }
  allow(chosen);  // a loop or a folder gone: the write meets the link's refusal
  return chosen;
}

std::optional<Target> FileScope::resolve(const fsys::path& p, Access access) const {
  if (!p.is_absolute()) return std::nullopt;
  auto r = real_path(p, access == Access::read);
  if (!r) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (auto f = files_.find(*r); f != files_.end()) return f->second;
  for (const auto& [root, folder] : trees_) {
    if (shell::path_within(*r, root)) return Target{folder, r->lexically_relative(root), *r};
  }
  return std::nullopt;
}

}  // namespace fs_access
