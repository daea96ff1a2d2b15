#include "components/fs/file_scope.hpp"

#include <optional>
#include <system_error>

namespace fs_access {

namespace fsys = std::filesystem;

fsys::path normalize(const fsys::path& p) {
  fsys::path out = p.root_path();
  for (const fsys::path& part : p.relative_path()) {
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      if (out.has_relative_path()) out = out.parent_path();
      else if (!p.is_absolute()) out /= part;  // a relative path keeps its leading ".."
      continue;
    }
    out /= part;
  }
  return out;
}

namespace {

// The path as the disk resolves it (links followed), or nothing when it
// cannot be resolved (missing file: a save dialog's new name).
std::optional<fsys::path> resolved(const fsys::path& p) {
  std::error_code ec;
  fsys::path r = fsys::canonical(p, ec);
  if (ec) return std::nullopt;
  return r;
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
  auto& set = recursive ? trees_ : files_;
  set.insert(normalize(picked));
  // The same file reached through its real path counts as picked too.
  if (auto r = resolved(picked)) set.insert(*r);
}

bool FileScope::matches(const fsys::path& p) const {
  if (files_.contains(p)) return true;
  for (const fsys::path& t : trees_)
    if (below(p, t)) return true;
  return false;
}

bool FileScope::allows(const fsys::path& p) const {
  if (!p.is_absolute()) return false;
  std::lock_guard lock(mutex_);
  if (matches(normalize(p))) return true;
  auto r = resolved(p);
  return r && matches(*r);
}

}  // namespace fs_access
