// Where this program's executable lives, for starting it again and for the
// start-up entry.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "shell/result.hpp"

namespace process {

// The kernel's name of the running executable ("/proc/self/exe") made into
// the file to start: when the file was replaced while we run (an update
// renamed a new one over it) the name carries " (deleted)", and the new file
// at the same path is the one to start.
shell::Result<std::filesystem::path> executable_from_link(
    const std::string& link_text, const std::function<bool(const std::filesystem::path&)>& exists);

shell::Result<std::filesystem::path> running_executable();

}  // namespace process
