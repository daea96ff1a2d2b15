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

shell::Status replace_executable(const std::filesystem::path& executable, std::string_view bytes);

}  // namespace updater
