// Native dialogs for the page: "plugin:dialog|open" and "|save" (the GTK file
// chooser, parented on the calling window) and "|message". A path the user
// picks joins the file scope, so the file component serves it from then on.
// Also the page's window.alert and window.confirm as native dialogs.
#pragma once

#include <memory>
#include <string>

#include "components/fs/file_scope.hpp"
#include "shell/app.hpp"
#include "shell/component.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace dialog {

class DialogComponent : public shell::Component {
 public:
  DialogComponent(shell::App& app, std::shared_ptr<fs_access::FileScope> scope) : app_(app), scope_(std::move(scope)) {}
  std::string_view name() const override { return "dialog"; }
  void handle(shell::Invocation call) override;

 private:
  shell::App& app_;
  std::shared_ptr<fs_access::FileScope> scope_;
  // The folder of the last file picked, where the next chooser opens; the
  // home folder before that (never the process's working folder).
  std::shared_ptr<std::string> last_folder_ = std::make_shared<std::string>();
};

// window.alert becomes a message dialog with OK, window.confirm one with OK
// and Cancel that answers true for OK. The page waits for the answer as the
// browser's own dialogs make it wait; the host's loop keeps running. Call once
// per web view, before its page loads.
void install_native_script_dialogs(WebKitWebView* view);

}  // namespace dialog
