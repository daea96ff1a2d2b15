// Where the web process extension is loaded from: a folder beside the
// program's own executable, never one named by the environment, the
// working directory or a setting, and only one nobody else can write to.
#pragma once

#include <string>

#include <sys/types.h>

#include "shell/result.hpp"

namespace shell {

// The folder's name beside the executable, and the library in it.
inline constexpr const char* kExtensionFolder = "webext";
inline constexpr const char* kExtensionLibrary = "libtrelvik-pipe.so";

// `folder` when it, its parent and everything in it (WebKit loads every
// library there) are real folders and files, owned by `user` or root, and
// writable by their owner only, and the library is among them; else why not.
Status check_extension_folder(const std::string& folder, uid_t user);

// The folder beside the running executable (read from /proc/self/exe).
Result<std::string> extension_folder_of_executable();

}  // namespace shell
