// Installing a package on this desktop: the package is the new executable;
// it is written beside the running one, flushed and renamed over it, so the
// installed program is either the old one or the new one, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace updater {

// Refuses bytes that are not an executable of this system (ELF).
shell::Status check_package(std::string_view bytes);

// Whether this process may replace the executable: write it and write into
// its folder. Asked before a package is downloaded, so an installed program
// the user cannot write (one under /usr/bin, say) says so instead of
// fetching a package it cannot use.
shell::Status check_replaceable(const std::filesystem::path& executable);

shell::Status replace_executable(const std::filesystem::path& executable, std::string_view bytes);

}  // namespace updater
