#include "lib/shell_host.hpp"

#include "shell/runtime.hpp"

namespace trelvik {

void ShellHost::spawn_task(std::function<void()> fn) { shell::spawn_task(std::move(fn)); }

}  // namespace trelvik
