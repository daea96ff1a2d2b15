// Our desktop framework: the GTK loop, windows with web views on one shared
// web context, the asset scheme, the IPC endpoint, the event bus and the
// permission check for component commands.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.hpp"
#include "shell/component.hpp"
#include "shell/component_list.hpp"
#include "shell/event_bus.hpp"
#include "shell/grants.hpp"
#include "shell/heap.hpp"
#include "shell/invocation.hpp"
#include "shell/ipc_endpoint.hpp"
#include "shell/ipc_message.hpp"
#include "shell/result.hpp"
#include "shell/window_options.hpp"

typedef struct _JSCValue JSCValue;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace shell {

class Window;

enum class WindowEventKind { Focused, Blurred, CloseRequested, Destroyed, Resized, Moved };

struct WindowEvent {
  WindowEventKind kind;
  bool* prevent = nullptr;  // set for CloseRequested: write true to keep the window
};

struct ExitRequest {
  std::optional<int> code;
  bool prevent = false;
};

class App {
 public:
  struct Config {
    std::string scheme;  // of the embedded page's addresses
    std::string csp;     // the configured policy; completed per document
    const AssetTable* assets = nullptr;
    const Grants* grants = nullptr;
    std::string website_data_dir;   // browser storage, kept across starts
    std::vector<std::string> args;  // the process's arguments, program path first
    std::string product_name;
    std::string version;  // "major.minor.patch"
    std::string identifier;
    // The page's global through which it reaches the host (injected at
    // document start; events are handed to its `dispatch`).
    std::string ipc_global;
    // When set (a date the page's Date can read), the clock of every document
    // stands at that moment: tests that compare pictures need the same day
    // and second on every run.
    std::string fixed_clock;
    bool automation = false;  // WebDriver sessions may drive the views
    bool developer_extras = false;
    bool console_to_stdout = false;  // page console lines, for diagnosing a page
    // Under automation the driver's first browsing context is this window's
    // view; each further one it asks for is made from the first of these whose
    // label is free, so tests reach several real windows of the page.
    std::string automation_main;
    std::vector<WindowOptions> automation_windows;
    // The long-text path's names, the application's own: the user messages
    // between a view and the web process extension, the extension's library
    // and its folder under an installed prefix, and the name its memory
    // files carry.
    struct Pipe {
      std::string call_message;
      std::string answer_message;
      std::string event_message;
      std::string library;           // "lib<name>.so"
      std::string installed_folder;  // relative to the prefix, e.g. "lib/<name>/webext"
      std::string file_name;
    };
    Pipe pipe;
    // Threads of the task runtime's pool; 0 for one per processor.
    int worker_threads = 0;
    // The event every page hears before a quit or a restart: a page that
    // listens writes what it still holds and says so (page_flushed). Empty:
    // no page is asked. The end waits at most `flush_bound_ms` for them.
    std::string flush_event;
    int flush_bound_ms = 2000;
  };

  // What the application does at the shell's moments. Each may be empty.
  struct Handlers {
    // Commands no component serves; answers handled (true) or not its own.
    std::function<bool(Invocation&)> command;
    std::function<void(Window&, const WindowEvent&)> window_event;
    std::function<void(ExitRequest&)> exit;
    // Once the loop runs and the initial windows exist; an error ends the process.
    std::function<Status(App&)> setup;
    // For every window right after its web view exists, before the page loads.
    std::function<void(Window&)> window_created;
  };

  App(Config config, Handlers handlers);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Set-up, before run().
  // In registration order; a second component of a taken name is refused.
  Status add_component(std::unique_ptr<Component> component);

  // Runs the loop: creates `initial` windows when ready, then the setup step.
  [[noreturn]] void run(std::vector<WindowOptions> initial);

  // Windows (main thread).
  Result<Window*> create_window(const WindowOptions& options);
  Window* window(std::string_view label);
  std::vector<Window*> windows();

  // Events to every page that listens (any thread).
  Status emit(std::string_view event, const json& payload);
  Status emit_to(std::string_view label, std::string_view event, const json& payload);

  // Any thread: run on the main thread; the sync form waits for it.
  void run_on_main(std::function<void()> fn);
  void run_on_main_sync(const std::function<void()>& fn);
  static bool on_main_thread();

  // Asks the loop to end with `code`; the exit handler sees the request.
  void exit(int code);
  // The loop's own end without a code (the last window gone).
  void request_exit_without_code();
  // The one way the process ends once it runs (the loop's end, a restart,
  // the display lost): every component's on_process_end, in reverse order of
  // registration, then `last_step` (a restart starts the new process there),
  // then the end with `code`. No exit request is raised here.
  [[noreturn]] void end_process(int code, const std::function<void()>& last_step = {});
  // Before an end the loop still runs for (a quit, a restart): asks every
  // page that listens to the flush event to write what it holds, then runs
  // `then` on the main thread once each has said so (page_flushed), its page
  // has gone or the bound has passed. The first call of the process wins:
  // an end already under way is not asked for again, so a later `then` is
  // kept unrun until the process ends. Main thread.
  void flush_pages(std::function<void()> then);
  // The page of `label` has written what it held (main thread).
  void page_flushed(std::string_view label);
  // True once the connection to the X display is gone: the process is
  // ending, and nothing may ask the display or a window anything more.
  bool display_lost() const;

  const Config& config() const { return config_; }
  const std::vector<std::string>& args() const { return config_.args; }
  const std::string& invoke_key() const { return invoke_key_; }
  std::string page_url(std::string_view page) const;
  bool automation() const { return automation_; }
  bool automation_handed_main() const { return handed_automation_view_; }
  void set_automation_handed_main() { handed_automation_view_ = true; }

  // Internal: used by windows.
  void handle_ipc(Window& window, JSCValue* value, WebKitScriptMessageReply* reply);
  // A call over the extension's long-text path (a user message of the
  // window's own view), through the same checks as handle_ipc.
  void handle_pipe_call(Window& window, WebKitUserMessage* message);
  void window_event(Window& window, const WindowEvent& event);
  void window_destroyed(Window& window);
  void document_committed(Window& window);
  void* web_context() const { return web_context_; }
  // A page has called: the host's heap gives its freed pages back once the pages are quiet.
  void trim_heap_soon();
  std::string user_script(std::string_view label) const;
  void window_created(Window& window) {
    if (handlers_.window_created) handlers_.window_created(window);
  }

 private:
  using Answer = std::function<void(bool ok, const json& value)>;
  void handle_call(Window& window, const class IpcMessage& message, const Answer& answer);
  void setup_pipe_extension();
  void route(Invocation inv, bool local_page);
  void route_to_handler(Invocation inv, bool local_page);
  void handle_event_command(Invocation& inv);
  // Takes the payload: a long text goes on to the pages without a copy.
  // `sent`: the payload text still in the sealed file it came in.
  void deliver(std::string_view event, json payload, const std::optional<std::string>& only_label,
               std::optional<FileText> sent = std::nullopt);
  void setup_web_context();
  // After the web context exists: lets WebDriver sessions drive the views.
  void setup_automation();
  std::string ipc_script(std::string_view label) const;
  void finish_flush();

  Config config_;
  std::string invoke_key_;
  bool automation_ = false;
  void* web_context_ = nullptr;  // WebKitWebContext*
  ComponentList components_;
  Handlers handlers_;
  std::vector<std::unique_ptr<Window>> windows_;
  EventBus events_;
  IpcEndpoint ipc_;       // main thread
  void* loop_ = nullptr;  // GMainLoop*
  int exit_code_ = 0;
  bool handed_automation_view_ = false;
  HeapTrim heap_trim_;
  // The pages' flush before the end (flush_pages): who has not answered yet,
  // what runs after, and the bound's timer.
  bool end_asked_ = false;
  std::vector<std::string> flush_waiting_;
  std::function<void()> after_flush_;
  std::vector<std::function<void()>> dropped_ends_;
  unsigned flush_timer_ = 0;
};

// "only alphanumeric, '-', '/', ':', '_' permitted for event names: <name>"
Status check_event_name(std::string_view name);

}  // namespace shell
