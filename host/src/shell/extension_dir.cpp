#include "shell/extension_dir.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

// Owned by the user or root and writable by the owner alone: nobody else
// can put code there or change what is there.
Status check_entry(const std::string& path, uid_t user, bool folder) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return err(path + ": " + std::strerror(errno));
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
    return err(path + (folder ? " is not a folder" : " is not a plain file"));
  if (st.st_uid != user && st.st_uid != 0) return err(path + " is owned by another user");
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return err(path + " is writable by others than its owner");
  return ok_status();
}

}  // namespace

Status check_extension_folder(const std::string& folder, std::string_view library, uid_t user) {
  // Whoever may write to the folder's parent may put another folder in its
  // place (between this check and WebKit's load, too).
  std::size_t slash = folder.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  if (auto s = check_entry(parent, user, true); !s) return s;
  if (auto s = check_entry(folder, user, true); !s) return s;
  DIR* d = opendir(folder.c_str());
  if (!d) return err(folder + ": " + std::strerror(errno));
  bool found = false;
  Status status = ok_status();
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (auto s = check_entry(folder + "/" + name, user, false); !s) {
      status = s;
      break;
    }
    found = found || name == library;
  }
  closedir(d);
  if (!status) return status;
  if (!found) return err(folder + " holds no " + std::string(library));
  return ok_status();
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
