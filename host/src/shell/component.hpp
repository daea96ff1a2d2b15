// A host component: a named set of commands the page reaches as
// "plugin:<name>|<command>" once the grants allow the call.
#pragma once

#include <string_view>

#include "shell/invocation.hpp"

namespace shell {

class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view name() const = 0;
  // Runs on the main thread. `call.command` is the bare command name ("load").
  // Answer through call.responder, at once or later from any thread; a
  // command this component does not know answers "Command <full name> not found".
  virtual void handle(Invocation call) = 0;
  // Runs on the main thread once, right before the process ends by any way
  // out (the loop's end, a restart, the display lost): what must reach the
  // disk gets there here. After the display is lost (App::display_lost) no
  // window can be asked anything: only what is already known is saved.
  virtual void on_process_end() {}
  // Runs on the main thread when a window's page is gone: its main frame
  // committed a new document (whose handler ids start again) or the window
  // was destroyed. What the old page set up there must reach nothing more.
  virtual void on_page_gone(std::string_view window_label) { (void)window_label; }
};

}  // namespace shell
