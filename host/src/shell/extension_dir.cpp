#include "shell/extension_dir.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

// Owned by the user or root and writable by the owner alone: nobody else
// can put code there or change what is there. A folder of root's with the
// sticky bit (/tmp) may be accepted too: there nobody may rename or remove
// an entry of another's.
Status check_entry(const std::string& path, uid_t user, bool folder, bool root_sticky_ok = false) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return err(path + ": " + std::strerror(errno));
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
    return err(path + (folder ? " is not a folder" : " is not a plain file"));
  if (st.st_uid != user && st.st_uid != 0) return err(path + " is owned by another user");
  bool sticky_of_root = root_sticky_ok && st.st_uid == 0 && (st.st_mode & S_ISVTX);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky_of_root) return err(path + " is writable by others than its owner");
  return ok_status();
}

}  // namespace

Result<std::string> check_extension_folder(const std::string& folder, std::string_view library, uid_t user) {
  // WebKit reads the folder again whenever a web process starts: whoever may
  // write to any folder above it may swap it meanwhile, so every one up to
  // the root is checked, on the path without links that WebKit is given.
  char* resolved = realpath(folder.c_str(), nullptr);
  if (!resolved) return err(folder + ": " + std::strerror(errno));
  std::string real = resolved;
  free(resolved);
  for (std::string at = real; at != "/";) {
    std::size_t slash = at.find_last_of('/');
    std::string up = slash == 0 ? "/" : at.substr(0, slash);
    // The folder's own parent is never a shared one: others could make the folder there.
    if (auto s = check_entry(up, user, true, at != real); !s) return err(s.error());
    at = up;
  }
  if (auto s = check_entry(folder, user, true); !s) return err(s.error());
  DIR* d = opendir(real.c_str());
  if (!d) return err(folder + ": " + std::strerror(errno));
  bool found = false;
  Status status = ok_status();
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (auto s = check_entry(real + "/" + name, user, false); !s) {
      status = s;
      break;
    }
    found = found || name == library;
  }
  closedir(d);
  if (!status) return err(status.error());
  if (!found) return err(folder + " holds no " + std::string(library));
  return real;
}

std::string extension_folder_for(const std::string& executable, std::string_view installed_folder) {
  std::string dir = executable.substr(0, executable.rfind('/'));  // the bin folder
  std::string beside = dir + "/" + kExtensionFolder;
  struct stat st {};
  if (lstat(beside.c_str(), &st) == 0) return beside;
  std::size_t up = dir.rfind('/');
  std::string prefix = up == std::string::npos ? "" : dir.substr(0, up);
  std::string installed = prefix + "/" + std::string(installed_folder);
  if (lstat(installed.c_str(), &st) == 0) return installed;
  return beside;
}

Result<std::string> extension_folder_of_executable(std::string_view installed) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return err(std::string("the executable's path is unknown: ") + std::strerror(errno));
  std::string exe(buf, static_cast<std::size_t>(n));
  std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return err("the executable's path is not absolute: " + exe);
  return extension_folder_for(exe, installed);
}

}  // namespace shell
