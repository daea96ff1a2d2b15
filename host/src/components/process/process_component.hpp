// "plugin:process|restart": the program starts itself again with the same
// arguments and this process ends with exit code 0. The call is never
// answered.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/component.hpp"

namespace process {

// The new process's argument list: the executable, then this process's
// arguments but its program path.
std::vector<std::string> restart_argv(const std::filesystem::path& executable, const std::vector<std::string>& args);

// Restarts the program: once the pages have written what they hold (a
// bounded wait, see shell::App::flush_pages), the components end as at any
// end (the databases close, the window state is saved), the single-instance
// claim is given up, the executable is started again without waiting for it
// (told which of WebKit's processes to wait for, see handover.hpp) and this
// process ends with exit code 0. It returns at once; no exit request is
// raised. A failed start is only logged; the process still ends. Main thread.
// `unanswered` (the call that asked, if any) is kept until the process ends:
// given up, a page's call would be rejected.
void restart_process(shell::App& app, std::shared_ptr<void> unanswered = nullptr);

// The new process's setup between fork and exec: a session of its own, and
// the umask the person started this process with, which it then remembers
// as theirs.
void restart_child_setup(void*);

class ProcessComponent : public shell::Component {
 public:
  explicit ProcessComponent(shell::App& app) : app_(app) {}
  std::string_view name() const override { return "process"; }
  void handle(shell::Invocation call) override;

 private:
  shell::App& app_;
};

}  // namespace process
