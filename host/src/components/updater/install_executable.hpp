// Installing a package on this desktop: the package is the new executable;
// it is written beside the running one, flushed and renamed over it, so the
// installed program is either the old one or the new one, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace updater {

// Refuses bytes that are not a program of this system: an ELF executable or
// shared object (ET_EXEC, ET_DYN) of the class, byte order, machine and OS
// ABI of `running` (the running program's first 64 bytes), whose program
// headers and segments all lie inside the bytes.
shell::Status check_package(std::string_view bytes, std::string_view running);
// The same against the running program's own header.
shell::Status check_package(std::string_view bytes);

// Whether this process may replace the executable: it is there, and the
// folder may be written to (for the rename). Asked before a package is
// downloaded, so an installed program in a folder the user cannot write
// (one under /usr/bin, say) says so instead of fetching a package it cannot use.
shell::Status check_replaceable(const std::filesystem::path& executable);

shell::Status replace_executable(const std::filesystem::path& executable, std::string_view bytes);

}  // namespace updater
