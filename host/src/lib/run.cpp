#include "lib/run.hpp"

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <glib-unix.h>
#include <glib.h>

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
#include "components/single_instance/single_instance.hpp"
#include "components/single_instance/single_instance_component.hpp"
#include "components/sql/sql_component.hpp"
#include "components/updater/updater_component.hpp"
#include "components/window_state/window_state_component.hpp"
#include "components/window_state/window_state_file.hpp"
#include "config/app_config.hpp"
#include "config/version.hpp"
#include "config/windows.hpp"
#include "lib/app_context.hpp"
#include "lib/app_icon.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/data_dir.hpp"
#include "lib/main_window.hpp"
#include "lib/migrations.hpp"
#include "lib/private_files.hpp"
#include "lib/shell_config.hpp"
#include "lib/shell_host.hpp"
#include "lib/toast_shell.hpp"
#include "lib/tray.hpp"
#include "lib/tray_host.hpp"
#include "lib/widget_window.hpp"
#include "shell/app.hpp"
#include "shell/args.hpp"
#include "shell/person_umask.hpp"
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

// The application's parts, each built once in its order and alive until the
// process ends; the shell's handlers reach them through this object.
class Application {
 public:
  Application(single_instance::Claim claim, shell::App::Config config)
      : app_(std::move(config), handlers()),
        host_(app_, ShellHost::Actions{
                        .save_window_state = [] { return window_state::save_all(window_state::kAllFlags); },
                        .restart =
                            [this](std::shared_ptr<void> unanswered) {
                              process::restart_process(app_, std::move(unanswered));
                            },
                        // The tray's item drops the error, as there is nobody to tell.
                        .toggle_widget = [this] { (void)toggle_widget_window(host_, state_); },
                    }),
        toasts_(app_) {
    set_default_window_icon();
    add_components(std::move(claim));
    // A session manager's end, a `kill` and Ctrl+C in a terminal quit as the
    // tray's item does, so the databases close with everything in them.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      g_unix_signal_add(
          sig,
          [](gpointer self) -> gboolean {
            auto* a = static_cast<Application*>(self);
            if (!a->state_.quitting) quit_app(a->host_, a->state_);
            return G_SOURCE_CONTINUE;
          },
          this);
    }
  }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  [[noreturn]] void run() { app_.run({config::kMainWindow}); }

 private:
  // Called only from the loop, after every member is built.
  shell::App::Handlers handlers() {
    return {
        .command =
            [this](shell::Invocation& inv) {
              return dispatch_command(CommandContext{host_, state_, &toasts_, tray_.get()}, inv);
            },
        .window_event =
            [this](shell::Window& w, const shell::WindowEvent& e) {
              MainWindowEvent kind = MainWindowEvent::Other;
              if (e.kind == shell::WindowEventKind::Focused) kind = MainWindowEvent::FocusGained;
              else if (e.kind == shell::WindowEventKind::Blurred) kind = MainWindowEvent::FocusLost;
              else if (e.kind == shell::WindowEventKind::CloseRequested) kind = MainWindowEvent::CloseRequested;
              on_main_window_event(host_, state_, w.label(), kind, e.prevent);
            },
        .exit = [this](shell::ExitRequest& r) { r.prevent = exit_request_prevented(state_, r.code); },
        .setup = [this](shell::App&) { return setup(); },
        .window_created =
            [this](shell::Window& w) {
              std::string origin = app_.page_url("/");
              origin.pop_back();  // "trelvik://localhost"
              opener::install_link_interception(w.view(), std::move(origin));
              dialog::install_native_script_dialogs(w.view());
              window_state::restore(w);
            },
    };
  }

  // The components, in their fixed order.
  void add_components(single_instance::Claim claim) {
    std::vector<std::unique_ptr<shell::Component>> components;
    components.push_back(std::make_unique<shell::AppInfoComponent>(app_));
    components.push_back(std::make_unique<shell::WindowComponent>(app_));
    // The claim was made before the toolkit started; its component takes the hand-overs.
    components.push_back(std::make_unique<single_instance::SingleInstanceComponent>(
        app_, std::move(claim),
        [this](shell::App&, const std::vector<std::string>&, const std::string&) { show_main(host_); }));
    components.push_back(std::make_unique<window_state::WindowStateComponent>(app_, resolve_data_dir()));
    components.push_back(std::make_unique<sql::SqlComponent>(resolve_data_dir(), app_migrations()));
    components.push_back(std::make_unique<notification::NotificationComponent>(resolve_data_dir()));
    components.push_back(std::make_unique<autostart::AutostartComponent>(
        std::string(config::kProductName), std::string(config::kIdentifier), std::vector<std::string>{"--hidden"}));
    // A window whose page is gone gives back its shortcuts (on_page_gone).
    components.push_back(std::make_unique<global_shortcut::GlobalShortcutComponent>(app_));
    // Paths picked in a dialog are the only ones the file component opens.
    auto file_scope = std::make_shared<fs_access::FileScope>();
    components.push_back(std::make_unique<dialog::DialogComponent>(app_, file_scope));
    components.push_back(std::make_unique<fs_access::FsComponent>(file_scope));
    components.push_back(std::make_unique<opener::OpenerComponent>(file_scope, resolve_data_dir()));
    updater::UpdaterSettings settings{std::string(config::update_endpoint()), std::string(config::update_public_key()),
                                      std::string(config::update_ca_file()),  std::string(updater::kPlatform),
                                      std::string(config::kVersion),          config::package_managed()};
    updater::InstallHooks hooks{[] { return process::running_executable(); },
                                [this] { process::restart_process(app_); }};
    components.push_back(std::make_unique<updater::UpdaterComponent>(app_, std::move(settings), std::move(hooks)));
    components.push_back(std::make_unique<process::ProcessComponent>(app_));
    for (auto& component : components) {
      if (auto added = app_.add_component(std::move(component)); !added) {
        std::fprintf(stderr, "Failed to setup app: %s\n", added.error().c_str());
        std::_Exit(1);
      }
    }
  }

  // The setup step, once the loop is ready and the main window exists.
  shell::Status setup() {
    migrate_legacy_data();
    auto tray = create_tray(host_, state_);
    if (!tray) return shell::err(tray.error());
    tray_ = std::move(tray.value());
    const auto& args = host_.args();
    if (std::find(args.begin(), args.end(), "--hidden") != args.end()) {
      g_timeout_add(
          static_cast<guint>(config::tray_wait_ms()),
          [](gpointer self) -> gboolean {
            auto* a = static_cast<Application*>(self);
            show_minimised_without_tray(a->host_, a->state_);
            return G_SOURCE_REMOVE;
          },
          this);
      return shell::ok_status();
    }
    try {
      std::thread([this] { delayed_show_main(host_, state_); }).detach();
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "failed to spawn the delayed-show thread: %s\n", e.what());
      std::_Exit(1);
    }
    return shell::ok_status();
  }

  AppState state_;
  shell::App app_;
  ShellHost host_;
  ShellToastWindows toasts_;
  std::unique_ptr<Tray> tray_;  // made by the setup step, kept until the process ends
};

}  // namespace

void run() {
  // Whatever the process and WebKit's processes (which inherit this) create
  // while it runs is the person's alone: WebKit makes its storage with the
  // usual 0755/0644. secure_data_folder below mends what older runs left.
  // Programs started for the person get their own umask back.
  shell::make_own_files_private();

  // Answered before anything starts: no hand-over to a running instance, no
  // display needed, no folder made.
  auto request = shell::read_launch_request(process_args());
  using Kind = shell::LaunchRequest::Kind;
  const auto name = std::string(config::kPackageName);
  if (request.kind == Kind::Version) {
    std::printf("%.*s %.*s (%.*s)\n", static_cast<int>(config::kProductName.size()), config::kProductName.data(),
                static_cast<int>(config::kVersion.size()), config::kVersion.data(),
                static_cast<int>(config::kBuildKind.size()), config::kBuildKind.data());
    std::fflush(stdout);
    std::exit(0);
  }
  if (request.kind == Kind::Help) {
    std::printf(
        "Usage: %s [--hidden]\n"
        "       %s --version | --help\n"
        "\n"
        "  --hidden   start in the tray, without showing the main window\n"
        "  --version  print the version and exit\n"
        "  --help     print this text and exit\n",
        name.c_str(), name.c_str());
    std::fflush(stdout);
    std::exit(0);
  }
  if (request.kind == Kind::Unknown) {
    std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help' for the options.\n", name.c_str(),
                 request.option.c_str(), name.c_str());
    std::exit(2);
  }

  // After a restart: what the previous process's pages stored is on disk
  // once its web processes have ended.
  process::await_previous_process();

  AppContext ctx = build_context_on_big_stack();

  // The person's data is theirs alone: the folder is made 0700 and its files
  // 0600, also those an earlier version left readable to every local user.
  // Before the claim, which may be made in this folder.
  if (auto dir = resolve_data_dir()) secure_data_folder(*dir);

  // Building the application: a second launch hands over here and ends.
  auto claim = single_instance::claim_single_instance(ctx.identifier, resolve_data_dir());
  if (!claim) std::_Exit(0);

  auto env = +[](const char* name) -> const char* { return std::getenv(name); };
  // Lives until the process ends: the loop never returns.
  Application application(std::move(*claim), shell_config(ctx, process_args(), website_data_folder(), env));
  application.run();
}

}  // namespace trelvik
