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

// What the pages stored just before (a pending restore) reaches the disk only
// some hundreds of milliseconds after it was stored; WebKit's processes get
// this long to write it before this process ends.
inline constexpr unsigned kFlushMs = 600;

// The new process's argument list: the executable, then this process's
// arguments but its program path.
std::vector<std::string> restart_argv(const std::filesystem::path& executable, const std::vector<std::string>& args);

// Restarts the program and never returns: the loop keeps running for the
// pause above (windows, IPC and the web processes go on), then the
// single-instance claim is given up, the executable is started again without
// waiting for it and this process ends at once with exit code 0 (no exit
// request, so no window state is saved). A failed start is only logged; the
// process still ends. A second call during the pause waits for the same end.
// Main thread.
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
