#include "components/window_state/window_state_component.hpp"

#include <gtk/gtk.h>

#include "shell/args.hpp"
#include "shell/files.hpp"
#include "shell/window.hpp"

namespace window_state {

namespace fsys = std::filesystem;

namespace {

WindowStateComponent* g_registered = nullptr;

long long now_ms() { return g_get_monotonic_time() / 1000; }

Rect live_geometry(GtkWindow* w) {
  Rect r;
  gtk_window_get_position(w, &r.x, &r.y);
  gtk_window_get_size(w, &r.width, &r.height);
  return r;
}

// The monitors' whole areas, or their work areas (without panels and docks).
std::vector<Rect> monitors(bool work_areas = false) {
  std::vector<Rect> out;
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return out;
  for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
    GdkRectangle g;
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    work_areas ? gdk_monitor_get_workarea(m, &g) : gdk_monitor_get_geometry(m, &g);
    out.push_back({g.x, g.y, g.width, g.height});
  }
  return out;
}

}  // namespace

// One followed window. It outlives its GTK window, so the state of a window
// already closed is still saved at the end.
struct WindowStateComponent::Tracked {
  std::string label;
  GtkWindow* gtk = nullptr;  // null once the window is gone
  Tracker tracker;
  bool decorated = true;
  bool visible = false;
  bool minimized = false;

  ~Tracked() { detach(); }

  void detach() {
    if (gtk) g_signal_handlers_disconnect_by_data(gtk, this);
    gtk = nullptr;
  }

  void attach(GtkWindow* w) {
    detach();
    gtk = w;
    g_signal_connect(w, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                       auto* t = static_cast<Tracked*>(p);
                       t->tracker.on_geometry(live_geometry(t->gtk), now_ms());
                       return FALSE;
                     }),
                     this);
    g_signal_connect(
        w, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer p) -> gboolean {
          auto* t = static_cast<Tracked*>(p);
          GdkWindowState s = e->new_window_state;
          t->minimized = s & GDK_WINDOW_STATE_ICONIFIED;
          t->tracker.on_state(s & GDK_WINDOW_STATE_MAXIMIZED, t->minimized, s & GDK_WINDOW_STATE_FULLSCREEN, now_ms());
          return FALSE;
        }),
        this);
    g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                       auto* t = static_cast<Tracked*>(p);
                       t->remember();
                       t->detach();
                     }),
                     this);
  }

  // What only the live window can tell.
  void remember() {
    if (!gtk) return;
    decorated = gtk_window_get_decorated(gtk);
    visible = gtk_widget_get_visible(GTK_WIDGET(gtk));
  }

  // The state to save now, or nothing when no geometry was ever known.
  // Without `live` (the display is gone) only what the window last told is
  // used: asking where it is would be an X call.
  std::optional<WindowState> snapshot(bool live) {
    remember();
    bool normal_now = !tracker.maximized() && !tracker.fullscreen() && !minimized;
    if (live && gtk && normal_now && gtk_widget_get_mapped(GTK_WIDGET(gtk)))
      tracker.on_geometry(live_geometry(gtk), now_ms());
    std::optional<Rect> normal = tracker.normal();
    if (!normal && live && gtk) normal = live_geometry(gtk);  // never shown: where it would show
    if (!normal) return std::nullopt;
    return WindowState{*normal, tracker.maximized(), visible, decorated, tracker.fullscreen()};
  }
};

WindowStateComponent::WindowStateComponent(shell::App& app, shell::Result<fsys::path> data_dir,
                                           std::set<std::string, std::less<>> excluded)
    : app_(app), data_dir_(std::move(data_dir)), excluded_(std::move(excluded)) {
  g_registered = this;
}

WindowStateComponent::~WindowStateComponent() {
  if (g_registered == this) g_registered = nullptr;
}

fsys::path WindowStateComponent::file() const { return *data_dir_ / kFileName; }

StateMap WindowStateComponent::read_file() const {
  if (!data_dir_) return {};
  // Read on the main thread at start: a FIFO there must not block it, nor a
  // link to a device fill the memory.
  auto text = shell::read_regular_file(file(), shell::Links::refuse, kMaxFileSize);
  if (!text) return {};
  return parse_state_file(*text);
}

void WindowStateComponent::restore(shell::Window& window) {
  if (excluded_.contains(window.label())) return;
  auto& t = tracked_[window.label()];
  if (!t) t = std::make_unique<Tracked>();
  t->label = window.label();
  t->attach(window.gtk());
  t->tracker.seed(live_geometry(window.gtk()));
  restore(window, kTrackedFlags);
}

void WindowStateComponent::restore(shell::Window& window, std::uint32_t flags) {
  auto t = tracked_.find(window.label());
  if (t == tracked_.end()) return;
  StateMap saved = read_file();
  auto it = saved.find(window.label());
  if (it == saved.end()) return;  // first start or an unreadable file: configured geometry
  const WindowState& s = it->second;
  if (!fits_some_monitor(s.normal, monitors(true))) return;
  GtkWindow* gtk = window.gtk();
  Rect target = live_geometry(gtk);
  if (flags & kSize) {
    target.width = s.normal.width;
    target.height = s.normal.height;
    gtk_window_resize(gtk, s.normal.width, s.normal.height);
  }
  if (flags & kPosition) {
    Rect at{s.normal.x, s.normal.y, target.width, target.height};
    if (on_some_monitor(at, monitors())) {
      target.x = at.x;
      target.y = at.y;
      gtk_window_move(gtk, at.x, at.y);
    }
  }
  // The saved normal geometry stays what the window returns to, also while
  // it is restored maximised or fullscreen.
  t->second->tracker.seed(target);
  if (flags & kDecorations) gtk_window_set_decorated(gtk, s.decorated);
  if (flags & kMaximized) s.maximized ? window.maximize() : window.unmaximize();
  if (flags & kFullscreen) window.set_fullscreen(s.fullscreen);
  if (flags & kVisible) s.visible ? window.show() : window.hide();
}

shell::Status WindowStateComponent::save_all(std::uint32_t flags) {
  if (!data_dir_) return shell::err(data_dir_.error());
  StateMap states = read_file();
  bool changed = false;
  for (auto& [label, t] : tracked_) {
    auto now = t->snapshot(!app_.display_lost());
    if (!now) continue;
    auto old = states.find(label);
    std::optional<WindowState> before = old == states.end() ? std::nullopt : std::optional(old->second);
    states[label] = merge_for_save(before, *now, flags);
    changed = true;
  }
  if (!changed) return shell::ok_status();
  std::error_code ec;
  fsys::create_directories(*data_dir_, ec);
  if (ec) return shell::err("cannot create " + data_dir_->string() + ": " + ec.message());
  std::string text = serialize_state_file(states);
  g_autoptr(GError) error = nullptr;
  // The data folder's files are its owner's alone.
  if (!g_file_set_contents_full(file().c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error))
    return shell::err(error->message);
  return shell::ok_status();
}

void WindowStateComponent::on_process_end() {
  if (auto s = save_all(kTrackedFlags); !s) g_printerr("window state: %s\n", s.error().c_str());
}

void WindowStateComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:window-state|" + call.command;
  auto& r = *call.responder;
  if (call.command == "filename") return r.resolve(std::string(kFileName));
  if (call.command == "save_window_state") {
    auto flags = read_flags(call.payload, full);
    if (!flags) return r.reject(flags.error());
    auto s = save_all(*flags);
    return s ? r.resolve(nullptr) : r.reject(s.error());
  }
  if (call.command == "restore_state") {
    auto label = shell::read_string(call.payload, "label", full);
    if (!label) return r.reject(label.error());
    auto flags = read_flags(call.payload, full);
    if (!flags) return r.reject(flags.error());
    shell::Window* w = app_.window(*label);
    if (!w) return r.reject("window not found: " + *label);
    restore(*w, *flags);  // an excluded window is not followed: nothing to restore
    return r.resolve(nullptr);
  }
  r.reject("Command " + full + " not found");
}

void restore(shell::Window& window) {
  if (g_registered) g_registered->restore(window);
}

shell::Status save_all(std::uint32_t flags) {
  if (!g_registered) return shell::err("the window-state component is not registered");
  return g_registered->save_all(flags);
}

}  // namespace window_state
