#include "lib/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <algorithm>
#include <vector>

#include <glib.h>

#include "config/app_config.hpp"
#include "lib/app_context.hpp"
#include "lib/app_icon.hpp"
#include "lib/app_state.hpp"
#include "components/autostart/autostart_component.hpp"
#include "components/dialog/dialog_component.hpp"
#include "components/fs/file_scope.hpp"
#include "components/fs/fs_component.hpp"
#include "components/global_shortcut/global_shortcut_component.hpp"
#include "components/notification/notification_component.hpp"
#include "components/opener/opener_component.hpp"
#include "components/process/executable.hpp"
#include "components/process/handover.hpp"
#include "components/process/process_component.hpp"
#include "components/updater/updater_component.hpp"
#include "components/single_instance/single_instance.hpp"
#include "components/single_instance/single_instance_component.hpp"
#include "components/window_state/window_state_component.hpp"
#include "components/window_state/window_state_file.hpp"
#include "components/sql/sql_component.hpp"
#include "lib/commands.hpp"
#include "lib/data_dir.hpp"
#include "lib/main_window.hpp"
#include "lib/tray_host.hpp"
#include "lib/migrations.hpp"
#include "lib/shell_config.hpp"
#include "lib/shell_host.hpp"
#include "lib/toast_shell.hpp"
#include "lib/widget_window.hpp"
#include "shell/app.hpp"
#include "shell/args.hpp"
#include "shell/runtime.hpp"
#include "shell/window.hpp"
#include "shell/window_component.hpp"

namespace trelvik {

namespace {

std::vector<std::string> process_args() {
  // The whole argument list, program path first, as the kernel has it.
  std::vector<std::string> out;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) out.push_back(arg);
  return out;
}

void* context_thread(void* out) {
  *static_cast<AppContext*>(out) = build_app_context();
  return nullptr;
}

AppContext build_context_on_big_stack() {
  AppContext ctx;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, context_thread, &ctx);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::_Exit(1);
  }
  pthread_join(thread, nullptr);
  return ctx;
}

// Browser storage of the pages lives beside the database, in the data folder.
std::string website_data_folder() {
  auto dir = resolve_data_dir();
  if (dir) return path_text(*dir / "webview");
  return std::string(g_get_user_data_dir()) + "/" + std::string(config::kIdentifier) + "/webview";
}

ShellHost* g_host = nullptr;  // set once the application is built
HostApi& host_api() { return *g_host; }

// The setup step, once the loop is ready and the main window exists.
shell::Status setup_app(ShellHost& host) {
  migrate_legacy_data();
  if (auto tray = create_tray(host, app_state()); !tray) return tray;
  const auto& args = host.args();
  if (std::find(args.begin(), args.end(), "--hidden") != args.end()) return shell::ok_status();
  try {
    std::thread([&host] { delayed_show_main(host, app_state()); }).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "failed to spawn the delayed-show thread: %s\n", e.what());
    std::_Exit(1);
  }
  return shell::ok_status();
}

}  // namespace

void run() {
  // Answered before anything starts: no hand-over to a running instance, no
  // display needed.
  if (shell::asks_for_version(process_args())) {
    std::printf("%.*s %.*s\n", static_cast<int>(config::kProductName.size()), config::kProductName.data(),
                static_cast<int>(config::kVersion.size()), config::kVersion.data());
    std::fflush(stdout);
    std::exit(0);
  }
  // Registrations are collected first and applied, in their order, when the
  // application is built from them and the context.
  using Factory = std::function<std::unique_ptr<shell::Component>(shell::App&)>;
  std::vector<Factory> components;
  components.push_back([](shell::App& a) { return std::make_unique<shell::AppInfoComponent>(a); });
  components.push_back([](shell::App& a) { return std::make_unique<shell::WindowComponent>(a); });
  // The host components, in their fixed order.
  // The single-instance claim is made when the application is built (below),
  // before the toolkit starts; its component then takes the hand-overs.
  static std::optional<single_instance::Claim> claim;
  components.push_back([](shell::App& a) {
    return std::make_unique<single_instance::SingleInstanceComponent>(
        a, std::move(*claim), [](shell::App&, const std::vector<std::string>&, const std::string&) {
          show_main(host_api());
        });
  });
  components.push_back([](shell::App& a) {
    return std::make_unique<window_state::WindowStateComponent>(a, resolve_data_dir());
  });
  components.push_back([](shell::App&) {
    return std::make_unique<sql::SqlComponent>(resolve_data_dir(), app_migrations());
  });
  components.push_back([](shell::App&) { return std::make_unique<notification::NotificationComponent>(); });
  components.push_back([](shell::App&) {
    return std::make_unique<autostart::AutostartComponent>(std::string(config::kProductName),
                                                           std::string(config::kIdentifier),
                                                           std::vector<std::string>{"--hidden"});
  });
  // A window whose page is gone gives back its shortcuts (on_page_gone).
  components.push_back([](shell::App& a) { return std::make_unique<global_shortcut::GlobalShortcutComponent>(a); });
  // Paths picked in a dialog are the only ones the file component opens.
  static auto file_scope = std::make_shared<fs_access::FileScope>();
  components.push_back([](shell::App& a) { return std::make_unique<dialog::DialogComponent>(a, file_scope); });
  components.push_back([](shell::App&) { return std::make_unique<fs_access::FsComponent>(file_scope); });
  components.push_back([](shell::App&) { return std::make_unique<opener::OpenerComponent>(); });
  components.push_back([](shell::App& a) {
    updater::UpdaterSettings settings{std::string(config::update_endpoint()), std::string(config::update_public_key()),
                                      std::string(config::update_ca_file()), std::string(updater::kPlatform),
                                      std::string(config::kVersion)};
    updater::InstallHooks hooks{[] { return process::running_executable(); }, [&a] { process::restart_process(a); }};
    return std::make_unique<updater::UpdaterComponent>(a, std::move(settings), std::move(hooks));
  });
  components.push_back([](shell::App& a) { return std::make_unique<process::ProcessComponent>(a); });

  static AppState state;
  manage(state);

  // After a restart: what the previous process's pages stored is on disk
  // once its web processes have ended.
  process::await_previous_process();

  AppContext ctx = build_context_on_big_stack();

  // Building the application: a second launch hands over here and ends.
  claim = single_instance::claim_single_instance(ctx.identifier, resolve_data_dir());
  if (!claim) std::_Exit(0);

  auto env = +[](const char* name) -> const char* { return std::getenv(name); };
  shell::set_worker_threads(worker_threads_from(env));
  static shell::App app(shell_config(ctx, process_args(), website_data_folder(), env));
  static ShellHost host(app, ShellHost::Actions{
                                 .save_window_state = [] { return window_state::save_all(window_state::kAllFlags); },
                                 .restart = [] { process::restart_process(app); },
                                 // The tray's item drops the error, as there is nobody to tell.
                                 .toggle_widget = [] { (void)toggle_widget_window(host_api(), app_state()); },
                             });
  g_host = &host;
  set_default_window_icon();
  static ShellToastWindows toasts(app);
  for (auto& make : components) {
    if (auto added = app.add_component(make(app)); !added) {
      std::fprintf(stderr, "Failed to setup app: %s\n", added.error().c_str());
      std::_Exit(1);
    }
  }
  app.set_command_handler([](shell::Invocation& inv) {
    return dispatch_command(CommandContext{host, app_state(), &toasts}, inv);
  });
  app.set_setup([](shell::App&) { return setup_app(host); });
  app.set_window_created_handler([](shell::Window& w) {
    std::string origin = app.page_url("/");
    origin.pop_back();  // "trelvik://localhost"
    opener::install_link_interception(w.view(), std::move(origin));
    dialog::install_native_script_dialogs(w.view());
    window_state::restore(w);
  });
  app.set_window_event_handler([](shell::Window& w, const shell::WindowEvent& e) {
    MainWindowEvent kind = MainWindowEvent::Other;
    if (e.kind == shell::WindowEventKind::Focused) kind = MainWindowEvent::FocusGained;
    else if (e.kind == shell::WindowEventKind::Blurred) kind = MainWindowEvent::FocusLost;
    else if (e.kind == shell::WindowEventKind::CloseRequested) kind = MainWindowEvent::CloseRequested;
    on_main_window_event(host, app_state(), w.label(), kind, e.prevent);
  });
  app.set_exit_handler([](shell::ExitRequest& r) { r.prevent = exit_request_prevented(app_state(), r.code); });
  app.run({window_options(config::kMainWindow)});
}

}  // namespace trelvik
