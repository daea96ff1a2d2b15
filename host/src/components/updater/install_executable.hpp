// Installing a package on this desktop: the package is the new executable;
// it is written beside the running one, flushed and renamed over it, so the
// installed program is either the old one or the new one, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace updater {

// The identifying start of an ELF file (its first 20 bytes: e_ident, e_type
// and e_machine), empty for bytes that are not one.
std::string_view elf_header(std::string_view bytes);

// Refuses bytes that are not an executable of this system: an ELF file of the
// class, byte order and machine of `running` (an ELF header).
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
