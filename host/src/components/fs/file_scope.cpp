#include "components/fs/file_scope.hpp"

#include <system_error>

namespace fs_access {

namespace fsys = std::filesystem;

namespace {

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

bool below(const fsys::path& p, const fsys::path& root) {
  auto pi = p.begin();
  for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

}  // namespace

void FileScope::allow(const fsys::path& picked, bool recursive) {
  if (!picked.is_absolute()) return;
  std::lock_guard lock(mutex_);
  if (recursive) {
    if (auto r = real_path(picked, true)) trees_.insert(*r);
    return;
  }
  // The file it is, and the picked name itself: a write to a picked link
  // then meets the link's own refusal, not a scope's.
  for (bool follow : {true, false})
    if (auto r = real_path(picked, follow)) files_.insert(*r);
}

bool FileScope::matches(const fsys::path& p) const {
  if (files_.contains(p)) return true;
  for (const fsys::path& t : trees_)
    if (below(p, t)) return true;
  return false;
}

std::optional<fsys::path> FileScope::resolve(const fsys::path& p, Access access) const {
  if (!p.is_absolute()) return std::nullopt;
  auto r = real_path(p, access == Access::read);
  std::lock_guard lock(mutex_);
  if (r && matches(*r)) return r;
  return std::nullopt;
}

}  // namespace fs_access
