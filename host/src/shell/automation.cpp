// WebDriver sessions: the application's name and version for the driver,
// and the views it drives. Compiled in by test and debug builds only.
#include <cstdio>

#include <webkit2/webkit2.h>

#include "shell/app.hpp"
#include "shell/window.hpp"

namespace shell {

namespace {

#ifdef SHELL_AUTOMATION
// The driver's first browsing context is the main window; a new window asked
// for by the driver becomes the first free one of the page's other windows,
// so tests reach several real windows of the page.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<App*>(data);
  const App::Config& c = app->config();
  Window* main = app->window(c.automation_main);
  if (main && !app->automation_handed_main()) {
    app->set_automation_handed_main();
    return main->view();
  }
  for (const WindowOptions& o : c.automation_windows) {
    if (app->window(o.label)) continue;
    auto w = app->create_window(o);
    return w ? w.value()->view() : nullptr;
  }
  return nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->config().product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(app->config().version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), app);
}
#endif

}  // namespace

void App::setup_automation() {
#ifdef SHELL_AUTOMATION
  auto* ctx = static_cast<WebKitWebContext*>(web_context_);
  if (automation_) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(ctx, "automation-started", G_CALLBACK(on_automation_started), this);
  }
#endif
}

}  // namespace shell
