#include "shell/app.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <unistd.h>

#include <gio/gunixfdlist.h>

#include <gtk/gtk.h>
#include <malloc.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

#include "shell/args.hpp"
#include "shell/extension_dir.hpp"
#include "shell/fast_json.hpp"
#include "shell/gl_free.hpp"
#include "shell/ipc_message.hpp"
#include "shell/page_text.hpp"
#include "shell/sealed_text.hpp"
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

gboolean run_boxed(gpointer data) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
  return G_SOURCE_REMOVE;
}

std::uint64_t random_u64() {
  std::uint64_t n;
  randombytes_buf(&n, sizeof n);
  return n;
}

// Answers the request on the main thread with what a worker made of it.
void finish_scheme_request(WebKitURISchemeRequest* request, Result<ServedAsset>& served) {
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  ServedAsset& a = served.value();
  gsize size = a.bytes.size();
  // The stream reads the decompressed text where it is; it is freed with the bytes.
  auto owned = std::make_unique<std::string>(std::move(a.bytes));
  const char* text = owned->data();
  GBytes* bytes = g_bytes_new_with_free_func(
      text, size, [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); }, owned.release());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, a.mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", a.mime.c_str());
  if (a.csp) soup_message_headers_append(headers, "Content-Security-Policy", a.csp->c_str());
  // The web view's own cache keeps repeated loads cheap; the document is
  // never cached because its nonces change per response.
  soup_message_headers_append(headers, "Cache-Control", a.csp ? "no-store" : "max-age=31536000, immutable");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A worker decompresses the asset, so a large one never holds up the main
  // thread; the main thread only hands the bytes over.
  struct Job {
    WebKitURISchemeRequest* request;
    std::string path;
    Result<ServedAsset> served = err("not served");
  };
  auto job = std::make_shared<Job>(Job{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), path ? path : ""});
  spawn_blocking([app, job] {
    job->served = serve_asset(*app->config().assets, job->path, app->config().csp, random_u64);
    app->run_on_main([job] {
      finish_scheme_request(job->request, job->served);
      g_object_unref(job->request);
    });
  });
}

#ifdef TRELVIK_AUTOMATION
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

// Holds what a reply needs until it is answered: the reply and the context
// of the message, in which the answer is made (a value of another context
// corrupts WebKit's heap when the reply releases it). WebKit objects are
// touched only on the main thread; a task command's worker may drop the last
// reference, so the release itself is handed to the main loop.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    struct Held {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
    };
    g_main_context_invoke(
        nullptr,
        +[](gpointer p) -> gboolean {
          std::unique_ptr<Held> h(static_cast<Held*>(p));
          webkit_script_message_reply_unref(h->reply);
          g_object_unref(h->context);
          return G_SOURCE_REMOVE;
        },
        std::make_unique<Held>(Held{reply, context}).release());  // the callback takes it
  }
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

}  // namespace

Status check_event_name(std::string_view name) {
  bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
  if (!ok) return err("only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name));
  return ok_status();
}

namespace {

// glibc gives each thread that allocates an arena of its own, up to eight
// per core, and memory freed in one arena serves that arena only: the host's
// worker threads each kept megabytes apart that no other thread reused. Two
// arenas held the host 10-15 MiB lower. The web processes keep glibc's
// default: two arenas there measured no lower, with a larger main heap.
constexpr int kMallocArenas = 2;

void limit_malloc_arenas() { mallopt(M_ARENA_MAX, kMallocArenas); }

// A long text or answer (a 10 MB backup, file or emitted text) passes through
// buffers of megabytes. By default glibc maps each such buffer on its own and
// unmaps it when freed, or hands a freed heap top over 2x that size back, so
// the next call faulted every page in again: some 5,000 page faults and most
// of the host's CPU time per 10 MB call. Kept in the heap up to glibc's
// ceiling for such buffers, the next call reuses them; the trim after the
// pages' last quiet moment gives them back as before.
constexpr int kHeapBufferMost = 32 << 20;
constexpr int kHeapTopKept = 2 * kHeapBufferMost;

}  // namespace

void keep_large_buffers() {
  // glibc refuses a threshold above its ceiling and keeps its own: say so.
  if (!mallopt(M_MMAP_THRESHOLD, kHeapBufferMost) || !mallopt(M_TRIM_THRESHOLD, kHeapTopKept))
    std::fputs("large buffers are not kept between calls: the C library refused the heap settings\n", stderr);
}

namespace {

// Answers of megabytes leave freed pages inside the host's heap that glibc
// keeps (measured 14-15 MiB after a start with 10,000 events); they go back
// once the pages have been quiet for a moment.
constexpr guint kTrimQuietMs = 5000;
guint g_trim_source = 0;

gboolean trim_heap(gpointer) {
  g_trim_source = 0;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

void App::trim_heap_soon() {
  if (g_trim_source) g_source_remove(g_trim_source);
  g_trim_source = g_timeout_add(kTrimQuietMs, trim_heap, nullptr);
}

App::App(Config config, Handlers handlers) : config_(std::move(config)), handlers_(std::move(handlers)) {
  limit_malloc_arenas();
  keep_large_buffers();
  keep_gl_out_of_host();
  g_main_thread = g_thread_self();
  if (sodium_init() < 0) {
    std::fputs("libsodium could not start\n", stderr);
    std::_Exit(1);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("cannot open the display: set DISPLAY to a running X server\n", stderr);
    std::_Exit(1);
  }
  invoke_key_ = random_key();
#ifndef TRELVIK_AUTOMATION
  config_.automation = false;  // a release build: no driver may take the views
#endif
#ifndef TRELVIK_DEVTOOLS
  config_.developer_extras = false;  // nor may the web inspector open
#endif
  automation_ = config_.automation;
  loop_ = g_main_loop_new(nullptr, FALSE);
  setup_web_context();
}

App::~App() {
  if (g_trim_source) g_source_remove(g_trim_source);
  g_trim_source = 0;
}

// What the web process may hold before it starts giving memory back: from
// a third of this it drops caches, from three quarters it also collects garbage.
constexpr unsigned kWebMemoryLimitMiB = 400;

void App::setup_web_context() {
  std::string data = config_.website_data_dir + "/data";
  std::string cache = config_.website_data_dir + "/cache";
  WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
      nullptr));
  // The program stays in the tray all day: its web process gives memory
  // back (caches, then a full collection) well before the system would ask.
  // WebKit's own limit is the machine's memory, so a page that has made much
  // garbage (every screen over 10,000 events) kept some 500 MiB it no longer
  // used; with these it came down to near its live size. Each poll reads
  // the web process's whole memory map (some 7,000 mappings with three
  // windows), and a live size above the threshold has memory given back at
  // every poll: at WebKit's own 30 s the idle process pays for this a sixth
  // as often as at 5 s, with the same memory. No process is ever ended for
  // its size.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebMemoryLimitMiB);
  // Strict first: each threshold must stay below the strict one in force,
  // whose default (half) would refuse a conservative threshold of half.
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.33);
  webkit_memory_pressure_settings_set_poll_interval(pressure, 30.0);
  WebKitWebContext* ctx = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                         "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  // The document-viewer model has no memory cache: every load of the page
  // fetched each script, style sheet and face from the scheme again, in spite
  // of their immutable header. With this one a reload takes them from memory
  // (first paint and the data store's start about 3x sooner in paired starts,
  // the process tree's memory the same).
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_web_context_register_uri_scheme(ctx, config_.scheme.c_str(), serve_scheme, this, nullptr);
  WebKitSecurityManager* sm = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(sm, config_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, config_.scheme.c_str());
#ifdef TRELVIK_AUTOMATION
  if (automation_) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(ctx, "automation-started", G_CALLBACK(on_automation_started), this);
  }
#endif
  web_context_ = ctx;
  setup_pipe_extension();
}

// The long-text path's extension, from beside the executable; without it
// (missing, or refused as unsafe) every text takes the message path.
void App::setup_pipe_extension() {
  auto folder = extension_folder_of_executable();
  Status checked = folder ? check_extension_folder(*folder, getuid()) : Status(err(folder.error()));
  if (!checked) {
    std::fprintf(stderr, "long texts take the message path: the web extension is not loaded (%s)\n",
                 checked.error().c_str());
    return;
  }
  auto* ctx = static_cast<WebKitWebContext*>(web_context_);
  std::string origin = page_url("/");
  std::string global = config_.ipc_global + "PIPE__";
  webkit_web_context_set_web_extensions_directory(ctx, folder->c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(ctx, g_variant_new("(ss)", origin.c_str(), global.c_str()));
}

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
  part_texts_.forget(label);
  pipe_windows_.erase(label);
  {
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [&](const Listener& l) { return l.label == label; });
  }
  components_.each([&](Component& c) { c.on_page_gone(label); });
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
  part_texts_.forget(window.label());
  pipe_windows_.erase(window.label());
  {
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [&](const Listener& l) { return l.label == window.label(); });
  }
  components_.each([&](Component& c) { c.on_page_gone(window.label()); });
}

void App::exit(int code) {
  ExitRequest req{code};
  if (handlers_.exit) handlers_.exit(req);
  if (req.prevent) return;
  exit_code_ = code;
  components_.each_in_reverse([this](Component& c) { c.on_exit(*this); });
  g_main_loop_quit(static_cast<GMainLoop*>(loop_));
}

void App::request_exit_without_code() {
  ExitRequest req{std::nullopt};
  if (handlers_.exit) handlers_.exit(req);
  if (req.prevent) return;
  components_.each_in_reverse([this](Component& c) { c.on_exit(*this); });
  g_main_loop_quit(static_cast<GMainLoop*>(loop_));
}

void App::terminate(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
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
  windows_.clear();
  std::fflush(stdout);
  std::_Exit(exit_code_);
}

// ---- IPC ----

namespace {

// The page's object message on the script message path.
class ScriptMessage final : public IpcMessage {
 public:
  explicit ScriptMessage(JSCValue* value) : value_(value) {}
  bool is_object() const override { return jsc_value_is_object(value_); }
  std::optional<IpcText> text(const char* name) const override {
    g_autoptr(JSCValue) v = jsc_value_object_get_property(value_, name);
    if (!v || !jsc_value_is_string(v)) return std::nullopt;
    // Whole, with any NUL inside: read as a C string, "restart\0x" would be
    // taken for the command "restart".
    g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(v);
    gsize size = 0;
    const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    return IpcText{data ? std::string(data, size) : std::string(), {}};
  }
  std::optional<double> number(const char* name) const override {
    g_autoptr(JSCValue) v = jsc_value_object_get_property(value_, name);
    if (!v || !jsc_value_is_number(v)) return std::nullopt;
    return jsc_value_to_double(v);
  }
  bool flag(const char* name) const override {
    g_autoptr(JSCValue) v = jsc_value_object_get_property(value_, name);
    return v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
  }
  std::map<std::string, std::string> texts_of(const char* name) const override {
    std::map<std::string, std::string> out;
    g_autoptr(JSCValue) o = jsc_value_object_get_property(value_, name);
    if (!o || !jsc_value_is_object(o)) return out;
    g_auto(GStrv) names = jsc_value_object_enumerate_properties(o);
    for (char** n = names; n && *n; ++n) {
      g_autoptr(JSCValue) h = jsc_value_object_get_property(o, *n);
      if (h && jsc_value_is_string(h)) {
        g_autofree char* hv = jsc_value_to_string(h);
        out[*n] = hv ? hv : "";
      }
    }
    return out;
  }

 private:
  JSCValue* value_;
};

// An answer written for the long-text path: its kind ("json": the
// {"ok":…}/{"err":…} text; "text": a valid UTF-8 text as it is; "bytes")
// and its bytes, in hand when shorter than `long_from`, else in a sealed
// memory file (`fd`, owned by the holder).
struct PipeAnswer {
  const char* kind = "json";
  std::string bytes;
  int fd = -1;
  PipeAnswer() = default;
  PipeAnswer(PipeAnswer&& o) noexcept : kind(o.kind), bytes(std::move(o.bytes)), fd(std::exchange(o.fd, -1)) {}
  PipeAnswer(const PipeAnswer&) = delete;
  ~PipeAnswer() {
    if (fd >= 0) close(fd);
  }
};

PipeAnswer pipe_answer(bool ok, const json& v, std::size_t long_from) {
  PipeAnswer a;
  auto whole = [&](const char* kind, std::string_view bytes) {
    a.kind = kind;
    if (bytes.size() >= long_from) {
      SealedWriter w;
      w.write(bytes);
      if ((a.fd = w.finish()) >= 0) return;
    }
    a.bytes.assign(bytes);
  };
  if (ok && v.is_binary()) {
    const auto& b = v.get_binary();
    whole("bytes", std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    return a;
  }
  if (ok && v.is_string() && v.get_ref<const std::string&>().size() >= long_from &&
      is_utf8(v.get_ref<const std::string&>())) {
    whole("text", v.get_ref<const std::string&>());
    return a;
  }
  // Pieces held until the text proves long, then written to the file.
  std::optional<SealedWriter> file;
  dump_json_pieces(ok ? "{\"ok\":" : "{\"err\":", v, "}", kIpcPiece, [&](std::string_view piece) {
    if (!file && a.bytes.size() + piece.size() >= long_from) {
      file.emplace();
      file->write(a.bytes);
      a.bytes.clear();
    }
    if (file) file->write(piece);
    else a.bytes.append(piece);
  });
  if (file && (a.fd = file->finish()) < 0) {
    std::string all;
    dump_json_pieces(ok ? "{\"ok\":" : "{\"err\":", v, "}", kIpcPiece, [&](std::string_view p) { all.append(p); });
    a.bytes = std::move(all);
  }
  return a;
}

// {kind, value}: the value a byte string, or a handle into `fds`.
GVariant* pipe_answer_params(PipeAnswer& a, GUnixFDList* fds, std::optional<std::int64_t> id) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  if (id) g_variant_builder_add(&b, "{sv}", "id", g_variant_new_int64(*id));
  g_variant_builder_add(&b, "{sv}", "kind", g_variant_new_string(a.kind));
  if (a.fd >= 0) {
    int index = g_unix_fd_list_append(fds, a.fd, nullptr);
    g_variant_builder_add(&b, "{sv}", "value", g_variant_new_handle(index));
  } else {
    g_variant_builder_add(&b, "{sv}", "value",
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, a.bytes.empty() ? "" : a.bytes.data(),
                                                    a.bytes.size(), 1));
  }
  return g_variant_builder_end(&b);
}

}  // namespace

void App::handle_ipc(Window& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  ScriptMessage message(value);
  // A page that holds the long-text path takes a long answer there: the
  // answer itself goes ahead as a user message and the reply names it.
  bool by_pipe = message.is_object() && message.flag("pipe");
  std::string label = window.label();
  auto answer_now = [this, pending, by_pipe, label](bool ok, const json& v) {
    JSCContext* context = pending->context;
    g_autoptr(JSCValue) answer = nullptr;
    if (by_pipe) {
      PipeAnswer a = pipe_answer(ok, v, kPipeLong);
      if (a.fd >= 0) {
        Window* w = this->window(label);
        if (!w) return;  // nobody left to answer
        std::int64_t id = ++pipe_answers_;
        g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
        w->send_to_page("trelvik.answer", pipe_answer_params(a, fds, id), fds);
        answer = jsc_value_new_object(context, nullptr, nullptr);
        g_autoptr(JSCValue) n = jsc_value_new_number(context, static_cast<double>(id));
        jsc_value_object_set_property(answer, "pipe", n);
        webkit_script_message_reply_return_value(pending->reply, answer);
        return;
      }
      if (std::strcmp(a.kind, "json") == 0) {
        // Already written: answered from those pieces, not dumped again.
        answer = page_text(context, a.bytes);
        webkit_script_message_reply_return_value(pending->reply, answer);
        return;
      }
      // Bytes or a text held in hand are answered as on the message path.
    }
    if (ok && v.is_binary()) {
      // Bytes as base64, a third larger, instead of a list of numbers, some
      // three and a half times larger; the page turns them into an ArrayBuffer.
      const auto& b = v.get_binary();
      g_autofree gchar* encoded = g_base64_encode(b.data(), b.size());
      answer = jsc_value_new_object(context, nullptr, nullptr);
      g_autoptr(JSCValue) text = page_text(context, encoded);
      jsc_value_object_set_property(answer, "bytes", text);
    } else if (ok && v.is_string() && v.get_ref<const std::string&>().size() > kIpcPiece &&
               is_utf8(v.get_ref<const std::string&>())) {
      // A long text as it is: no escapes to write here, no JSON to read there.
      answer = jsc_value_new_object(context, nullptr, nullptr);
      g_autoptr(JSCValue) text = page_text(context, v.get_ref<const std::string&>());
      jsc_value_object_set_property(answer, "text", text);
    } else {
      // Written straight into page strings, piece by piece.
      JSCValue* list = nullptr;
      guint count = 0;
      dump_json_pieces(ok ? "{\"ok\":" : "{\"err\":", v, "}", kIpcPiece, [&](std::string_view piece) {
        g_autoptr(GBytes) bytes = g_bytes_new_static(piece.data(), piece.size());
        JSCValue* s = jsc_value_new_string_from_bytes(context, bytes);
        if (count == 0) {
          answer = s;
        } else {
          if (count == 1) {
            list = jsc_value_new_array(context, G_TYPE_NONE);
            jsc_value_object_set_property_at_index(list, 0, answer);
            g_object_unref(answer);
            answer = list;
          }
          jsc_value_object_set_property_at_index(list, count, s);
          g_object_unref(s);
        }
        ++count;
      });
    }
    webkit_script_message_reply_return_value(pending->reply, answer);
  };
  handle_call(window, message, answer_now);
}

void App::handle_pipe_call(Window& window, WebKitUserMessage* message) {
  g_object_ref(message);
  // WebKit objects only on the main thread: the last reference may go on a
  // task command's worker, so the release is handed to the main loop.
  std::shared_ptr<WebKitUserMessage> held(message, [](WebKitUserMessage* m) {
    g_main_context_invoke(
        nullptr,
        +[](gpointer p) -> gboolean {
          g_object_unref(p);
          return G_SOURCE_REMOVE;
        },
        m);
  });
  PipeMessage call(webkit_user_message_get_parameters(message), webkit_user_message_get_fd_list(message));
  auto answer_now = [held](bool ok, const json& v) {
    PipeAnswer a = pipe_answer(ok, v, kPipeLong);
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
    GVariant* params = pipe_answer_params(a, fds, std::nullopt);
    webkit_user_message_send_reply(held.get(), webkit_user_message_new_with_fd_list("trelvik.answer", params, fds));
  };
  handle_call(window, call, answer_now);
}

void App::handle_call(Window& window, const IpcMessage& message, const Answer& answer_now) {
  if (!message.is_object()) {
    answer_now(false, "invalid IPC message: expected an object");
    return;
  }
  auto key = message.text("key");
  if (!key || key->view() != invoke_key_) {
    std::fprintf(stderr, "refused an IPC call from window `%s` without this start's invoke key\n",
                 window.label().c_str());
    return;  // reaches nothing, gets no result
  }
  if (message.flag("pipe")) pipe_windows_.insert(window.label());
  // A long text argument comes first in parts, then the call with the last
  // piece and the parts' number (see kIpcPiece and PartTexts).
  if (auto part = message.number("part")) {
    auto piece = message.text("text");
    if (!piece) {
      answer_now(false, "invalid IPC message: `text` must be a text");
      return;
    }
    Status added = part_texts_.add(window.label(), *part, piece->view());
    if (!added) answer_now(false, "invalid IPC message: " + added.error());
    else answer_now(true, nullptr);
    return;
  }
  auto cmd = message.text("cmd");
  if (!cmd) {
    answer_now(false, "invalid IPC message: `cmd` must be a text");
    return;
  }
  std::optional<double> parts_id = message.number("parts");
  Invocation inv;
  inv.command = std::string(cmd->view());
  inv.window_label = window.label();
  {
    // Byte bodies travel as base64: the message serialisation does not carry
    // array buffers to this side.
    auto bytes = message.text("bytes");
    auto args = bytes ? std::nullopt : message.text("args");
    // Long texts the page sent beside the JSON, and their places in it.
    auto texts = bytes ? nullptr : message.long_texts("texts");
    if (auto why = message.broken()) {
      answer_now(false, "invalid IPC message: " + *why);
      return;
    }
    if (texts && (!args || parts_id)) {
      answer_now(false, "invalid IPC message: long texts came without their arguments");
      return;
    }
    if (parts_id && !bytes && !args) {
      answer_now(false, "invalid IPC message: `args` must be a text");
      return;
    }
    if (parts_id) {
      // The whole text of the argument: its parts, then its own last piece.
      auto& last = bytes ? bytes : args;
      auto text = part_texts_.take(window.label(), *parts_id, last->view());
      if (!text) {
        answer_now(false, "invalid IPC message: " + text.error());
        return;
      }
      last = IpcText{std::move(*text), {}};
    }
    if (bytes) {
      std::string_view b64 = bytes->view();
      std::string data(b64.size() / 4 * 3 + 3, '\0');
      gint state = 0;
      guint save = 0;
      gsize size = g_base64_decode_step(b64.data(), b64.size(), reinterpret_cast<guchar*>(data.data()), &state, &save);
      data.resize(size);
      inv.payload = Payload::of_bytes(std::move(data));
    } else if (args) {
      json parsed = parse_json(args->view());
      if (parsed.is_discarded()) {
        answer_now(false, "invalid IPC message: the arguments are not JSON");
        return;
      }
      if (texts) {
        auto at = message.text("at");
        auto placed = at ? place_long_texts(parsed, at->view(), texts) : err("`at` must be a text");
        if (!placed) {
          answer_now(false, "invalid IPC message: " + placed.error());
          return;
        }
        inv.file_texts = std::move(*placed);
      }
      inv.payload = Payload::of(std::move(parsed));
    } else {
      inv.payload = Payload::of(json::object());
    }
    for (auto& [name, value] : message.texts_of("headers")) inv.headers[name] = value;
  }
  inv.responder = std::make_shared<Responder>([this, answer_now](bool ok, json v) {
    run_on_main([answer_now, ok, v = std::move(v)] { answer_now(ok, v); });
  });
  route(std::move(inv), window.is_local_page());
}

void App::route(Invocation inv, bool local_page) {
  // Every handler (app, window and component commands) runs inside this
  // boundary; an exception rejects the one call.
  auto responder = inv.responder;
  guarded(*responder, [&] { route_to_handler(std::move(inv), local_page); });
}

void App::route_to_handler(Invocation inv, bool local_page) {
  constexpr std::string_view prefix = "plugin:";
  if (inv.command.starts_with(prefix)) {
    if (!config_.grants || !config_.grants->allows(inv.command, inv.window_label, local_page)) {
      inv.responder->reject(not_allowed_text(inv.command));
      return;
    }
    std::string full = inv.command;
    std::string_view rest = std::string_view(full).substr(prefix.size());
    std::size_t bar = rest.find('|');
    std::string component(rest.substr(0, bar));
    inv.command = std::string(rest.substr(bar + 1));
    if (component == "event") {
      handle_event_command(inv);
      return;
    }
    Component* target = components_.find(component);
    if (!target) {
      inv.responder->reject("Command " + full + " not found");
      return;
    }
    target->handle(std::move(inv));
    return;
  }
  if (!handlers_.command || !handlers_.command(inv)) inv.responder->reject("Command " + inv.command + " not found");
}

namespace {

std::optional<FileText> as_sent(const Invocation& inv, const std::string& key) {
  auto it = inv.file_texts.find(key);
  if (it == inv.file_texts.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void App::handle_event_command(Invocation& inv) {
  const std::string full = "plugin:event|" + inv.command;
  auto fail = [&](const std::string& e) { inv.responder->reject(e); };
  auto event = read_string(inv.payload, "event", full);
  if (!event) return fail(event.error());
  if (auto s = check_event_name(*event); !s) return fail(s.error());
  if (inv.command == "listen") {
    auto handler = read_int(inv.payload, "handler", full);
    if (!handler) return fail(handler.error());
    std::lock_guard lock(listeners_mutex_);
    listeners_.push_back(Listener{inv.window_label, *event, *handler});
    inv.responder->resolve(*handler);
  } else if (inv.command == "unlisten") {
    auto id = read_int(inv.payload, "eventId", full);
    if (!id) return fail(id.error());
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [&](const Listener& l) {
      return l.label == inv.window_label && l.event == *event && l.id == *id;
    });
    inv.responder->resolve(nullptr);
  } else if (inv.command == "emit") {
    // Moved out: a long text is not copied once more on its way.
    json payload = inv.payload.value.is_object() && inv.payload.value.contains("payload")
                       ? std::move(inv.payload.value["payload"])
                       : json(nullptr);
    deliver(*event, std::move(payload), std::nullopt, as_sent(inv, "payload"));
    inv.responder->resolve(nullptr);
  } else if (inv.command == "emit_to") {
    auto target = read_string(inv.payload, "target", full);
    if (!target) return fail(target.error());
    json payload = inv.payload.value.contains("payload") ? std::move(inv.payload.value["payload"]) : json(nullptr);
    deliver(*event, std::move(payload), *target, as_sent(inv, "payload"));
    inv.responder->resolve(nullptr);
  } else {
    fail("Command " + full + " not found");
  }
}

void App::deliver(std::string_view event, json payload, const std::optional<std::string>& only_label,
                  std::optional<FileText> sent) {
  std::vector<Listener> targets;
  {
    std::lock_guard lock(listeners_mutex_);
    for (const Listener& l : listeners_)
      if (l.event == event && (!only_label || l.label == *only_label)) targets.push_back(l);
  }
  if (targets.empty()) return;
  std::string before = "{\"event\":";
  dump_json(json(std::string(event)), before);
  before += ",\"payload\":";
  // Written straight into pieces, as the page gets it.
  auto pieces_of = [before](const json& p) {
    std::vector<std::string> pieces;
    dump_json_pieces(before, p, "}", kIpcPiece, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
  };
  // A long text as the payload is kept as it is for the pages that take it
  // over the extension, with no JSON on either side; the message for the
  // others is written only when there are any.
  const bool raw = payload.is_string() && payload.get_ref<const std::string&>().size() >= kPipeLong &&
                   is_utf8(payload.get_ref<const std::string&>());
  std::string text = raw ? std::move(payload.get_ref<std::string&>()) : std::string();
  std::vector<std::string> pieces = raw ? std::vector<std::string>() : pieces_of(payload);
  // The payload as the page sent it, still in its sealed file: handed on
  // as that file's range, not written into a new one.
  if (!raw || (sent && sent->file->range(sent->index).size != text.size())) sent.reset();
  run_on_main([this, targets = std::move(targets), name = std::string(event), raw, sent = std::move(sent),
               text = std::move(text), pieces = std::move(pieces), pieces_of]() mutable {
    std::size_t size = text.size();
    for (const std::string& p : pieces) size += p.size();
    // One sealed file, shared by every window that takes it.
    int fd = sent ? sent->file->fd() : -2;
    for (const Listener& l : targets) {
      Window* w = window(l.label);
      if (!w) continue;
      if (size >= kPipeLong && pipe_windows_.contains(l.label)) {
        if (fd == -2) {
          SealedWriter writer;
          if (raw) writer.write(text);
          for (const std::string& p : pieces) writer.write(p);
          fd = writer.finish();
        }
        if (fd >= 0) {
          g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
          GVariantBuilder b;
          g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
          g_variant_builder_add(&b, "{sv}", "id", g_variant_new_int64(l.id));
          if (raw) g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(name.c_str()));
          g_variant_builder_add(&b, "{sv}", "value", g_variant_new_handle(g_unix_fd_list_append(fds, fd, nullptr)));
          if (sent) {
            const LongTexts::Range& r = sent->file->range(sent->index);
            g_variant_builder_add(&b, "{sv}", "from", g_variant_new_uint64(r.from));
            g_variant_builder_add(&b, "{sv}", "size", g_variant_new_uint64(r.size));
          }
          w->send_to_page("trelvik.event", g_variant_builder_end(&b), fds);
          continue;
        }
      }
      if (raw && pieces.empty()) pieces = pieces_of(json(text));
      std::vector<std::string_view> views(pieces.begin(), pieces.end());
      w->dispatch(l.id, views);
    }
    if (fd >= 0 && !sent) close(fd);
  });
}

Status App::emit(std::string_view event, const json& payload) {
  if (auto s = check_event_name(event); !s) return s;
  deliver(event, payload, std::nullopt);
  return ok_status();
}

Status App::emit_to(std::string_view label, std::string_view event, const json& payload) {
  if (auto s = check_event_name(event); !s) return s;
  deliver(event, payload, std::string(label));
  return ok_status();
}

}  // namespace shell
