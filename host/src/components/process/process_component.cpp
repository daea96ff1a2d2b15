#include "components/process/process_component.hpp"

#include <unistd.h>

#include <cstdio>

#include <glib.h>

#include "components/process/executable.hpp"
#include "components/process/handover.hpp"
#include "components/single_instance/single_instance.hpp"
#include "shell/gl_free.hpp"
#include "shell/person_umask.hpp"

namespace process {

std::vector<std::string> restart_argv(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  std::vector<std::string> out{executable.string()};
  if (args.size() > 1) out.insert(out.end(), args.begin() + 1, args.end());
  return out;
}

void restart_child_setup(void*) {
  // A session of its own: whatever ends this process's group when it exits
  // (the launcher that started it) must not take the new process with it.
  ::setsid();
  shell::give_person_umask_back();
}

namespace {

[[noreturn]] void start_again(shell::App& app) {
  // The databases are closed first: the new process opens files that hold
  // everything, with no second connection across processes.
  app.end_process(0, [&app] {
    // The new process must find the claim free: it would wait for it, but
    // this process stops answering second launches from here on anyway.
    single_instance::release_active_claim();
    auto exe = running_executable();
    if (!exe) {
      std::fprintf(stderr, "restart: %s\n", exe.error().c_str());
      return;
    }
    std::vector<std::string> argv = restart_argv(*exe, app.args());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    // The new process waits for WebKit's processes of this one, which write
    // what the pages stored once this process has ended.
    g_auto(GStrv) envp = g_environ_setenv(g_get_environ(), kAwaitVariable, pid_list(live_children()).c_str(), TRUE);
    // The new process sets these itself, and must know they were its own.
    for (const std::string& name : shell::variables_set_for_host()) envp = g_environ_unsetenv(envp, name.c_str());
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async(nullptr, raw.data(), envp, G_SPAWN_DEFAULT, restart_child_setup, nullptr, nullptr, &error))
      std::fprintf(stderr, "restart: cannot start %s: %s\n", exe->c_str(), error->message);
  });
}

}  // namespace

void restart_process(shell::App& app, std::shared_ptr<void> unanswered) {
  // What the pages still hold (a restore's last write, a note) is written first.
  app.flush_pages([&app, unanswered = std::move(unanswered)] { start_again(app); });
}

void ProcessComponent::handle(shell::Invocation call) {
  if (call.command == "restart") {
    // Never answered: the page's promise stays pending until this process
    // ends (a call given up before that would reject it).
    restart_process(app_, call.responder);
    return;
  }
  call.responder->reject("Command plugin:process|" + call.command + " not found");
}

}  // namespace process
