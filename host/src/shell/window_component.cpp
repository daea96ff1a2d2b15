/*
 * Answers the page's window and app commands. Each handler compares the command name against a
 * chain of strings, and the first match does its work and settles the call through its responder;
 * a name that matches nothing is rejected at the end. In the window handler the display-wide
 * queries come first, then the label is resolved to a Window that the remaining commands act on.
 * The app handler reads only the configuration and the WebKit library's version.
 */
#include "shell/window_component.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "shell/args.hpp"
#include "shell/window.hpp"

namespace shell {

namespace {

// GDK reports geometry in application pixels, so position and size are multiplied by the scale to
// give device pixels: 1920x1080 at scale 2 is answered as 3840x2160. No monitor becomes JSON null.
json monitor_json(GdkMonitor* m) {
  if (!m) return nullptr;
  GdkRectangle r;
  gdk_monitor_get_geometry(m, &r);
  int scale = gdk_monitor_get_scale_factor(m);
  // The model may be null, and a JSON string cannot be made from a null pointer.
  const char* model = gdk_monitor_get_model(m);
  return json{{"name", model ? model : ""},
              {"position", {{"x", r.x * scale}, {"y", r.y * scale}}},
              {"size", {{"width", r.width * scale}, {"height", r.height * scale}}},
              {"scaleFactor", scale}};
}

// The work area of the monitor the window is on (before it is shown, the
// primary one): no window is made larger than a screen can show. A size of
// tens of thousands of pixels brought the web process down at every start.
GdkRectangle work_area(GtkWindow* window) {
  // The GdkWindow is null until the widget is realized, which is what selects the primary monitor.
  // A display may name no primary, so the first monitor stands in. With no monitor at all the
  // result stays 0x0, which the caller must test for.
  GdkDisplay* d = gdk_display_get_default();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* m = gdk ? gdk_display_get_monitor_at_window(d, gdk) : gdk_display_get_primary_monitor(d);
  if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (m) gdk_monitor_get_workarea(m, &area);
  return area;
}

}  // namespace

void WindowComponent::handle(Invocation call) {
  const std::string full = "plugin:window|" + call.command;
  const std::string& cmd = call.command;
  // Without a label in the payload the command applies to the window that sent it. This is read
  // ahead of every command, so a label that fails to read rejects even the display-wide queries.
  auto label = read_opt_string(call.payload, "label", full, call.window_label);
  if (!label) return call.responder->reject(label.error());
  auto& r = *call.responder;

  if (cmd == "get_all_windows") {
    json labels = json::array();
    for (Window* w : app_.windows()) labels.push_back(w->label());
    return r.resolve(labels);
  }
  if (cmd == "available_monitors") {
    json out = json::array();
    GdkDisplay* d = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) out.push_back(monitor_json(gdk_display_get_monitor(d, i)));
    return r.resolve(out);
  }
  if (cmd == "primary_monitor")
    return r.resolve(monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default())));
  if (cmd == "cursor_position") {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    int x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    return r.resolve(json{{"x", x}, {"y", y}});
  }

  // Everything below needs an existing window. An unknown command sent with an unknown label is
  // therefore reported as a missing window, not as a missing command.
  Window* w = app_.window(*label);
  if (!w) return r.reject("window not found: " + *label);

  // Read only when a command asks for it, so commands without a flag do not fail for lack of
  // "value".
  auto bool_value = [&]() { return read_bool(call.payload, "value", full); };
  if (cmd == "show") {
    w->show();
    return r.resolve(nullptr);
  }
  if (cmd == "hide") {
    w->hide();
    return r.resolve(nullptr);
  }
  if (cmd == "set_background_color") {
    auto text = read_string(call.payload, "color", full);
    if (!text) return r.reject(text.error());
    GdkRGBA c;
    if (!gdk_rgba_parse(&c, text->c_str())) return r.reject("not a colour: " + *text);
    // GDK's channels run from 0 to 1; adding 0.5 before the cast rounds to the nearest byte: 0.5
    // gives 128 and 1.0 gives 255.
    auto byte = [](double v) { return static_cast<unsigned char>(v * 255 + 0.5); };
    w->set_background({byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha)});
    return r.resolve(nullptr);
  }
  // Success means the request was made, not that the window is gone.
  if (cmd == "close") {
    w->close();
    return r.resolve(nullptr);
  }
  if (cmd == "minimize") {
    w->minimize();
    return r.resolve(nullptr);
  }
  if (cmd == "unminimize") {
    w->unminimize();
    return r.resolve(nullptr);
  }
  if (cmd == "set_focus") {
    w->set_focus();
    return r.resolve(nullptr);
  }
  if (cmd == "toggle_maximize" || cmd == "internal_toggle_maximize") {
    w->toggle_maximize();
    return r.resolve(nullptr);
  }
  if (cmd == "start_dragging") {
    w->start_dragging();
    return r.resolve(nullptr);
  }
  if (cmd == "set_fullscreen" || cmd == "set_ignore_cursor_events") {
    auto v = bool_value();
    if (!v) return r.reject(v.error());
    cmd == "set_fullscreen" ? w->set_fullscreen(*v) : w->set_ignore_cursor_events(*v);
    return r.resolve(nullptr);
  }
  // Both commands take two integers and differ in their key names; both values are read before
  // anything changes, so a bad second one leaves the window as it was.
  if (cmd == "set_size" || cmd == "set_position") {
    bool size = cmd == "set_size";
    auto a = read_int(call.payload, size ? "width" : "x", full);
    if (!a) return r.reject(a.error());
    auto b = read_int(call.payload, size ? "height" : "y", full);
    if (!b) return r.reject(b.error());
    // A position may be negative, so it skips the size checks below.
    if (!size) {
      w->set_position(static_cast<int>(*a), static_cast<int>(*b));
      return r.resolve(nullptr);
    }
    if (*a <= 0 || *b <= 0) return r.reject("window size must be positive");
    GdkRectangle area = work_area(w->gtk());
    // An empty area would clamp every size to zero.
    if (area.width <= 0 || area.height <= 0) return r.reject("the window's monitor is not known");
    // The minimum is taken as long long before narrowing to int, so a huge request cannot wrap:
    // 5000000000x600 on a 1920x1040 work area becomes 1920x600.
    w->set_size(static_cast<int>(std::min<long long>(*a, area.width)),
                static_cast<int>(std::min<long long>(*b, area.height)));
    return r.resolve(nullptr);
  }
  if (cmd == "is_visible") return r.resolve(w->is_visible());
  if (cmd == "is_composited") return r.resolve(w->is_composited());
  if (cmd == "is_maximized") return r.resolve(w->is_maximized());
  if (cmd == "is_minimized") return r.resolve(w->is_minimized());
  if (cmd == "is_fullscreen") return r.resolve(w->is_fullscreen());
  if (cmd == "is_focused") return r.resolve(w->is_focused());
  if (cmd == "is_decorated") return r.resolve(w->is_decorated());
  if (cmd == "is_resizable") return r.resolve(w->is_resizable());
  // Only maximizing depends on the window being resizable; the other two are always true.
  if (cmd == "is_maximizable" || cmd == "is_minimizable" || cmd == "is_closable")
    return r.resolve(w->is_resizable() || cmd != "is_maximizable");
  if (cmd == "is_enabled") return r.resolve(true);
  if (cmd == "is_always_on_top") return r.resolve(w->is_always_on_top());
  if (cmd == "title") return r.resolve(w->title());
  if (cmd == "scale_factor") return r.resolve(w->scale_factor());
  if (cmd == "inner_size" || cmd == "outer_size") {
    Size s = cmd == "inner_size" ? w->inner_size() : w->outer_size();
    return r.resolve(json{{"width", s.width}, {"height", s.height}});
  }
  if (cmd == "inner_position" || cmd == "outer_position") {
    Position p = w->outer_position();
    return r.resolve(json{{"x", p.x}, {"y", p.y}});
  }
  if (cmd == "current_monitor") {
    // An unrealized window has no GdkWindow and so no current monitor; the explicit json(nullptr)
    // gives both branches one type.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->gtk()));
    return r.resolve(gdk ? monitor_json(gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk))
                         : json(nullptr));
  }
  if (cmd == "theme") {
    // Must be a gboolean: g_object_get writes an int-sized value through the pointer, more than a
    // C++ bool holds.
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return r.resolve(dark ? "dark" : "light");
  }
  // Mobile-only queries and the monitor-by-point lookup have no meaning here.
  r.reject("Command " + full + " not found");
}

void AppInfoComponent::handle(Invocation call) {
  const std::string& cmd = call.command;
  const auto& c = app_.config();
  auto& r = *call.responder;
  if (cmd == "version") return r.resolve(c.version);
  if (cmd == "name") return r.resolve(c.product_name);
  if (cmd == "identifier") return r.resolve(c.identifier);
  // These functions report the WebKit library loaded at run time, not the headers compiled
  // against.
  if (cmd == "shell_version") {
    return r.resolve(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                     "." + std::to_string(webkit_get_micro_version()));
  }
  if (cmd == "bundle_type") return r.resolve("deb");
  if (cmd == "supports_multiple_windows") return r.resolve(true);
  r.reject("Command plugin:app|" + cmd + " not found");
}

}  // namespace shell
