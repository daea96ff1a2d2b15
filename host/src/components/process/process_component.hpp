// "plugin:process|restart": the program starts itself again with the same
// arguments and this process ends with exit code 0. The call is never
// answered.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/component.hpp"

namespace process {

// The new process's argument list: the executable, then this process's
// arguments but its program path.
std::vector<std::string> restart_argv(const std::filesystem::path& executable, const std::vector<std::string>& args);

// Restarts the program and never returns: the single-instance claim is given
// up, the executable is started again without waiting for it (told which of
// WebKit's processes to wait for, see handover.hpp) and this process ends at
// once with exit code 0 (no exit request, so no window state is saved). A
// failed start is only logged; the process still ends. Main thread.
[[noreturn]] void restart_process(shell::App& app);

class ProcessComponent : public shell::Component {
 public:
  explicit ProcessComponent(shell::App& app) : app_(app) {}
  std::string_view name() const override { return "process"; }
  void handle(shell::Invocation call) override;

 private:
  shell::App& app_;
};

}  // namespace process
