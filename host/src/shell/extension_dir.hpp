// Where the web process extension is loaded from: a folder beside the
// program's own executable (the build folder), or the installed one found
// from the executable's place; never one named by the environment, the
// working directory or a setting, and only one nobody else can write to.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "shell/result.hpp"

namespace shell {

// The folder's name beside the executable.
inline constexpr const char* kExtensionFolder = "webext";

// `folder`, without links, when it, every folder above it and everything in
// it (WebKit loads every library there) are real folders and files, owned by
// `user` or root, and writable by their owner only (a sticky folder of root's
// above the parent, like /tmp, may be shared), and `library` is among them;
// else why not.
Result<std::string> check_extension_folder(const std::string& folder, std::string_view library, uid_t user);

// For the executable at the absolute path `executable`: the folder beside
// it when that exists, else the installed one (`installed`, relative to the
// prefix: PREFIX/bin/<program> beside PREFIX/<installed>) when that exists,
// else the one beside it (whose check then says why it is not there).
std::string extension_folder_for(const std::string& executable, std::string_view installed);

// extension_folder_for the running executable (read from /proc/self/exe).
Result<std::string> extension_folder_of_executable(std::string_view installed);

}  // namespace shell
