// The App's life: construction, the loop, the windows and the exit.
#include "shell/app.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sodium.h>
// Xlib's `Status` macro would rename the shell's result type below.
#undef Status

#include "shell/gl_free.hpp"
#include "shell/heap.hpp"
#include "shell/runtime.hpp"
#include "shell/window.hpp"

namespace shell {

namespace {

GThread* g_main_thread = nullptr;

std::string random_key() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

App* g_app = nullptr;
std::atomic<bool> g_display_lost{false};

// The X server has gone (a logout that ends it, a crash). Xlib would exit(1)
// once this returns, past every component's end; GDK's own handler does the
// same. So the process ends here, through the one end path: the databases
// close and checkpoint, the window state is saved from what is known. This
// is the X call's own thread (the main thread, where all X calls are made),
// so the components' end runs where it always does; the loop is not run
// again, as every X call now fails. An atexit hook was the other choice: it
// would run from any exit() of any library on any thread, with the static
// objects being destroyed around it, and not at all were GDK's _exit used.
int on_display_lost(Display*) {
  // A later X call made while ending returns here and fails (the exit
  // handler below does nothing); only the first caller ends the process.
  if (g_display_lost.exchange(true)) return 0;
  std::fputs("the connection to the display is lost: ending\n", stderr);
  if (App::on_main_thread()) g_app->end_process(1);
  g_app->run_on_main([] { g_app->end_process(1); });
  for (;;) ::pause();
}

gboolean run_boxed(gpointer data) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
  return G_SOURCE_REMOVE;
}

}  // namespace

App::App(Config config, Handlers handlers) : config_(std::move(config)), handlers_(std::move(handlers)) {
  limit_malloc_arenas();
  keep_large_buffers();
  keep_gl_out_of_host();
  g_main_thread = g_thread_self();
  set_worker_threads(config_.worker_threads);
  if (sodium_init() < 0) {
    std::fputs("libsodium could not start\n", stderr);
    std::_Exit(1);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("cannot open the display: set DISPLAY to a running X server\n", stderr);
    std::_Exit(1);
  }
  g_app = this;
  XSetIOErrorHandler(on_display_lost);
  if (GdkDisplay* display = gdk_display_get_default(); GDK_IS_X11_DISPLAY(display))
    XSetIOErrorExitHandler(
        GDK_DISPLAY_XDISPLAY(display), [](Display*, void*) {}, nullptr);
  invoke_key_ = random_key();
#ifndef SHELL_AUTOMATION
  config_.automation = false;  // a release build: no driver may take the views
#endif
#ifndef SHELL_DEVTOOLS
  config_.developer_extras = false;  // nor may the web inspector open
#endif
  automation_ = config_.automation;
  loop_ = g_main_loop_new(nullptr, FALSE);
  setup_web_context();
}

App::~App() = default;

std::string App::page_url(std::string_view page) const {
  std::string p(page);
  if (!p.starts_with('/')) p.insert(p.begin(), '/');
  return config_.scheme + "://localhost" + p;
}

Status App::add_component(std::unique_ptr<Component> component) { return components_.add(std::move(component)); }

bool App::on_main_thread() { return g_thread_self() == g_main_thread; }

void App::run_on_main(std::function<void()> fn) {
  if (on_main_thread()) {
    fn();
    return;
  }
  auto* boxed = std::make_unique<std::function<void()>>(std::move(fn)).release();  // run_boxed takes it
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, run_boxed, boxed, nullptr);
}

void App::run_on_main_sync(const std::function<void()>& fn) {
  if (on_main_thread()) {
    fn();
    return;
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  run_on_main([&] {
    fn();
    std::lock_guard lock(m);
    done = true;
    cv.notify_one();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
}

Result<Window*> App::create_window(const WindowOptions& options) {
  if (window(options.label)) return err("a window with the label `" + options.label + "` already exists");
  windows_.push_back(std::make_unique<Window>(*this, options));
  return windows_.back().get();
}

Window* App::window(std::string_view label) {
  for (auto& w : windows_)
    if (w->label() == label) return w.get();
  return nullptr;
}

std::vector<Window*> App::windows() {
  std::vector<Window*> out;
  for (auto& w : windows_) out.push_back(w.get());
  return out;
}

void App::window_event(Window& window, const WindowEvent& event) {
  if (handlers_.window_event) handlers_.window_event(window, event);
  if (event.kind == WindowEventKind::Resized || event.kind == WindowEventKind::Moved) {
    const char* name = event.kind == WindowEventKind::Resized ? "shell://window-resized" : "shell://window-moved";
    json payload = event.kind == WindowEventKind::Resized
                       ? json{{"width", window.outer_size().width}, {"height", window.outer_size().height}}
                       : json{{"x", window.outer_position().x}, {"y", window.outer_position().y}};
    deliver(name, payload, window.label());
  }
}

void App::window_destroyed(Window& window) {
  std::string label = window.label();
  if (handlers_.window_event) handlers_.window_event(window, WindowEvent{WindowEventKind::Destroyed});
  ipc_.forget(label);
  events_.forget(label);
  components_.each([&](Component& c) { c.on_page_gone(label); });
  page_flushed(label);  // a page that is gone holds nothing more
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == &window; });
  if (it != windows_.end()) {
    std::unique_ptr<Window> gone = std::move(*it);
    windows_.erase(it);
    // Destroy after the signal that led here has returned.
    Window* raw = gone.release();
    g_idle_add(
        [](gpointer p) -> gboolean {
          std::unique_ptr<Window> w(static_cast<Window*>(p));
          return G_SOURCE_REMOVE;
        },
        raw);
  }
  if (windows_.empty()) request_exit_without_code();
}

void App::document_committed(Window& window) {
  ipc_.forget(window.label());
  events_.forget(window.label());
  components_.each([&](Component& c) { c.on_page_gone(window.label()); });
  page_flushed(window.label());
}

void App::exit(int code) {
  ExitRequest req{code};
  if (handlers_.exit) handlers_.exit(req);
  if (req.prevent) return;
  exit_code_ = code;
  g_main_loop_quit(static_cast<GMainLoop*>(loop_));
}

void App::request_exit_without_code() {
  ExitRequest req{std::nullopt};
  if (handlers_.exit) handlers_.exit(req);
  if (req.prevent) return;
  g_main_loop_quit(static_cast<GMainLoop*>(loop_));
}

bool App::display_lost() const { return g_display_lost.load(); }

void App::end_process(int code, const std::function<void()>& last_step) {
  // A restart's end and the loop's are told apart by nothing but `last_step`:
  // each component ends the same way for both.
  components_.each_in_reverse([](Component& c) { c.on_process_end(); });
  if (last_step) last_step();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

void App::flush_pages(std::function<void()> then) {
  // Kept, never run: what it holds (a call never to be answered) lives until the end.
  if (end_asked_) return dropped_ends_.push_back(std::move(then));
  end_asked_ = true;
  if (!config_.flush_event.empty())
    for (const EventBus::Listener& l : events_.listeners_of(config_.flush_event, std::nullopt))
      if (window(l.label) && std::find(flush_waiting_.begin(), flush_waiting_.end(), l.label) == flush_waiting_.end())
        flush_waiting_.push_back(l.label);
  if (flush_waiting_.empty()) return then();
  after_flush_ = std::move(then);
  flush_timer_ = g_timeout_add(
      static_cast<guint>(std::max(0, config_.flush_bound_ms)),
      [](gpointer p) -> gboolean {
        auto* app = static_cast<App*>(p);
        app->flush_timer_ = 0;
        std::string late;
        for (const std::string& label : app->flush_waiting_) late += (late.empty() ? "" : ", ") + label;
        std::fprintf(stderr, "ending without the word of every page that it has written all (%s)\n", late.c_str());
        app->finish_flush();
        return G_SOURCE_REMOVE;
      },
      this);
  deliver(config_.flush_event, json(nullptr), std::nullopt);
}

void App::page_flushed(std::string_view label) {
  auto it = std::find(flush_waiting_.begin(), flush_waiting_.end(), label);
  if (it == flush_waiting_.end()) return;
  flush_waiting_.erase(it);
  if (flush_waiting_.empty()) finish_flush();
}

void App::finish_flush() {
  if (flush_timer_) g_source_remove(flush_timer_);
  flush_timer_ = 0;
  flush_waiting_.clear();
  if (auto then = std::exchange(after_flush_, nullptr)) then();
}

void App::run(std::vector<WindowOptions> initial) {
  struct Ready {
    App* app;
    std::vector<WindowOptions> windows;
  };
  auto* ready = std::make_unique<Ready>(Ready{this, std::move(initial)}).release();
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer p) -> gboolean {
        std::unique_ptr<Ready> r(static_cast<Ready*>(p));
        for (const WindowOptions& o : r->windows) {
          auto w = r->app->create_window(o);
          if (!w) {
            std::fprintf(stderr, "Failed to setup app: %s\n", w.error().c_str());
            std::_Exit(1);
          }
        }
        if (r->app->handlers_.setup) {
          Status s = r->app->handlers_.setup(*r->app);
          if (!s) {
            std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", s.error().c_str());
            std::_Exit(1);
          }
        }
        return G_SOURCE_REMOVE;
      },
      ready, nullptr);
  g_main_loop_run(static_cast<GMainLoop*>(loop_));
  // The windows are still there for the components' end (the window state
  // reads where they are), and go before the process does.
  end_process(exit_code_, [this] { windows_.clear(); });
}

}  // namespace shell
