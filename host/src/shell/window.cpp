#include "shell/window.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "shell/utf8_json.hpp"

namespace shell {

namespace {

// True when the X server's input focus is on `w` or inside it. An active
// keyboard grab (the desktop-wide shortcut's, from its press to its release)
// makes GTK count the window as no longer active, while the X focus stays
// where it was.
bool x_focus_within(GtkWindow* w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return false;
  GdkDisplay* display = gdk_window_get_display(gdk);
  Display* xd = GDK_DISPLAY_XDISPLAY(display);
  const ::Window top = GDK_WINDOW_XID(gdk);
  ::Window focus = None;
  int revert = 0;
  bool within = false;
  gdk_x11_display_error_trap_push(display);  // a window may go while we walk up
  XGetInputFocus(xd, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == top) {
      within = true;
      break;
    }
    ::Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(xd, focus, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    focus = parent == root ? None : parent;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return within;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->close();
  return TRUE;  // the window goes only through destroy()
}

void on_destroy(GtkWidget*, gpointer data) {
  (void)data;  // the App learns of it through destroy()
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* ev, gpointer data) {
  static_cast<Window*>(data)->on_state(ev->new_window_state);
  return FALSE;
}

gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
  static_cast<Window*>(data)->on_configure(x, y, w, h);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Window*>(data)->on_focus(true);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Window*>(data)->on_focus(false);
  return FALSE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* ev, gpointer data) {
  static_cast<Window*>(data)->on_button(ev);
  return FALSE;
}

gboolean on_ipc_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->app().handle_ipc(*w, value, reply);
  w->app().trim_heap_soon();
  return TRUE;
}

// Only this view's own page reaches here, and only under the one known name;
// WebKit answers any other message as unhandled.
gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (webkit_user_message_get_name(message) != w->app().config().pipe.call_message) return FALSE;
  w->app().handle_pipe_call(*w, message);
  w->app().trim_heap_soon();
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The view's signal is about its main frame only.
  if (event == WEBKIT_LOAD_COMMITTED) {
    auto* w = static_cast<Window*>(data);
    w->app().document_committed(*w);
  }
}

void on_view_close(WebKitWebView*, gpointer data) { static_cast<Window*>(data)->close(); }

// Pages never open windows of their own; the host creates every window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A web process that crashed or was ended leaves its view blank; the page
// starts again in a new one (what it keeps lives in the database and in
// browser storage, not in the process).
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::fprintf(stderr, "a web process ended (%s); reloading its page\n",
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory or killed");
  webkit_web_view_reload(view);
}

void disable_hidden_throttling(WebKitSettings* settings) {
  // A hidden window's timers run at half rate otherwise; the main page keeps
  // its one-second loops while it is hidden.
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* f = webkit_feature_list_get(features, i);
    if (std::strcmp(webkit_feature_get_identifier(f), "HiddenPageDOMTimerThrottling") == 0)
      webkit_settings_set_feature_enabled(settings, f, FALSE);
  }
}

}  // namespace

Window::Window(App& app, const WindowOptions& o) : app_(app), label_(o.label), resizable_(o.resizable) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, o.title.c_str());
  gtk_window_set_default_size(window_, o.width, o.height);
  asked_ = {o.width, o.height};
  if (o.x && o.y) gtk_window_move(window_, *o.x, *o.y);
  gtk_window_set_decorated(window_, o.decorations);
  // GTK gives a window it may not resize its content's natural size, and a
  // web view has none (GTK's 200 px fallback wins): the page could never set
  // the size. Such a window stays resizable for GTK and is held at the size
  // asked for by equal minimum and maximum sizes, which the window manager
  // reads as not resizable.
  gtk_window_set_resizable(window_, TRUE);
  if (!resizable_) hold_size(o.width, o.height);
  set_always_on_top(o.always_on_top);
  gtk_window_set_skip_taskbar_hint(window_, o.skip_taskbar);
  gtk_window_set_skip_pager_hint(window_, o.skip_taskbar);
  if (!o.focus_on_show) {
    gtk_window_set_focus_on_map(window_, FALSE);
    gtk_window_set_accept_focus(window_, FALSE);
  }
  gtk_window_set_role(window_, label_.c_str());

  // The window's own colour shows before the page paints.
  background_css_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(background_css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (o.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window_), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
  }

  ucm_ = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm_, "ipc", nullptr);
  g_signal_connect(ucm_, "script-message-with-reply-received::ipc", G_CALLBACK(on_ipc_with_reply), this);
  std::string script = app.user_script(label_);
  std::string allow = app.config().scheme + "://*/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* us = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(ucm_, us);
  webkit_user_script_unref(us);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, app.config().developer_extras);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, app.config().console_to_stdout);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  disable_hidden_throttling(settings);
  if (!o.accelerated)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // A related view starts without launching a web process of its own.
  Window* related = o.share_process_with.empty() ? nullptr : app.window(o.share_process_with);
  view_ = related
              ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view(),
                                             "user-content-manager", ucm_, "settings", settings,
                                             "is-controlled-by-automation", app.automation() ? TRUE : FALSE, nullptr))
              : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(),
                                             "user-content-manager", ucm_, "settings", settings,
                                             "is-controlled-by-automation", app.automation() ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  set_background(o.background);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The content's size request is the window's minimum size.
  if (o.min_width > 0 || o.min_height > 0) gtk_widget_set_size_request(GTK_WIDGET(view_), o.min_width, o.min_height);
  gtk_widget_show(GTK_WIDGET(view_));
  if (o.centered && !(o.x && o.y)) center_on_primary_monitor(o.width, o.height);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure_event), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  // A realized window gives its hidden page frames, so a page that waits
  // for one before showing itself gets it.
  gtk_widget_realize(GTK_WIDGET(window_));
  app.window_created(*this);
  load(o.page);
  if (o.visible) {
    if (o.focus_on_show) show();
    else show_without_focus();
  }
}

Window::~Window() {
  if (window_) {
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
  }
  if (ucm_) g_object_unref(ucm_);
  if (background_css_) g_object_unref(background_css_);
}

void Window::set_background(const Rgba& c) {
  GdkRGBA bg{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  // Written with a decimal point in every locale: a printf of the alpha
  // gives "1,000" under ru_RU, and GTK's CSS refuses the whole rule.
  g_autofree char* colour = gdk_rgba_to_string(&bg);
  g_autofree char* rule = g_strconcat("window { background-color: ", colour, "; }", nullptr);
  gtk_css_provider_load_from_data(background_css_, rule, -1, nullptr);
  webkit_web_view_set_background_color(view_, &bg);
}

void Window::center_on_primary_monitor(int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
  if (!m) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(m, &area);
  gtk_window_move(window_, area.x + std::max(0, (area.width - width) / 2),
                  area.y + std::max(0, (area.height - height) / 2));
}

void Window::load(std::string_view page) { webkit_web_view_load_uri(view_, app_.page_url(page).c_str()); }

bool Window::is_local_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  std::string prefix = app_.config().scheme + "://";
  return uri && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

void Window::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void Window::show_without_focus() {
  if (gtk_widget_get_visible(GTK_WIDGET(window_))) return;  // not raised either
  // Mapped with a zero user time, so the window manager leaves the focus where it is.
  bool focus_on_map = gtk_window_get_focus_on_map(window_);
  gtk_window_set_focus_on_map(window_, FALSE);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_set_focus_on_map(window_, focus_on_map);
}
void Window::hide() { gtk_widget_hide(GTK_WIDGET(window_)); }

void Window::set_focus() {
  gtk_window_present_with_time(window_, gtk_get_current_event_time());
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void Window::minimize() { gtk_window_iconify(window_); }
void Window::unminimize() { gtk_window_deiconify(window_); }
void Window::maximize() { gtk_window_maximize(window_); }
void Window::unmaximize() { gtk_window_unmaximize(window_); }
void Window::toggle_maximize() { maximized_ ? unmaximize() : maximize(); }

void Window::close() {
  bool prevent = false;
  app_.window_event(*this, WindowEvent{WindowEventKind::CloseRequested, &prevent});
  if (!prevent) destroy();
}

void Window::destroy() { app_.window_destroyed(*this); }

void Window::hold_size(int width, int height) {
  GdkGeometry g{};
  g.min_width = g.max_width = width;
  g.min_height = g.max_height = height;
  gtk_window_set_geometry_hints(window_, nullptr, &g,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void Window::set_size(int width, int height) {
  asked_ = {width, height};
  if (!resizable_) hold_size(width, height);
  gtk_window_resize(window_, width, height);
}
void Window::set_position(int x, int y) { gtk_window_move(window_, x, y); }
void Window::set_fullscreen(bool on) { on ? gtk_window_fullscreen(window_) : gtk_window_unfullscreen(window_); }

void Window::set_ignore_cursor_events(bool on) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return;
  if (on) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

void Window::set_always_on_top(bool on) {
  always_on_top_ = on;
  gtk_window_set_keep_above(window_, on);
}
void Window::set_title(const std::string& title) { gtk_window_set_title(window_, title.c_str()); }

void Window::start_dragging() {
  gtk_window_begin_move_drag(window_, static_cast<gint>(last_button_), static_cast<gint>(last_root_x_),
                             static_cast<gint>(last_root_y_), last_time_);
}

bool Window::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
bool Window::is_composited() const { return gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_))); }
bool Window::is_focused() const {
  return gtk_window_is_active(window_) || (gtk_widget_get_visible(GTK_WIDGET(window_)) && x_focus_within(window_));
}
bool Window::is_decorated() const { return gtk_window_get_decorated(window_); }
bool Window::is_resizable() const { return resizable_; }

Size Window::inner_size() const {
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &a);
  return {a.width, a.height};
}

Size Window::outer_size() const {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return {w, h};
}

Position Window::outer_position() const {
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return {x, y};
}

double Window::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }
std::string Window::title() const {
  const char* t = gtk_window_get_title(window_);
  return t ? t : "";
}

void Window::dispatch(long long id, const std::string& message_json) { dispatch(id, utf8_pieces(message_json)); }

void Window::dispatch(long long id, const std::vector<std::string_view>& pieces) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "id", g_variant_new_int64(id));
  // A long message goes in pieces, one argument each (m0, m1, ...), that the
  // page joins (see kIpcPiece); the call takes no lists of texts.
  std::string text = "m0";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string name = "m" + std::to_string(i);
    if (i > 0) text += "+" + name;
    g_variant_builder_add(&b, "{sv}", name.c_str(),
                          g_variant_new_take_string(g_strndup(pieces[i].data(), pieces[i].size())));
  }
  const std::string& g = app_.config().ipc_global;
  std::string body = "window." + g + "&&window." + g + ".dispatch(id,JSON.parse(" + text + "))";
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, g_variant_builder_end(&b), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

void Window::send_to_page(const char* name, GVariant* params, GUnixFDList* fds) {
  webkit_web_view_send_message_to_page(view_, webkit_user_message_new_with_fd_list(name, params, fds), nullptr, nullptr,
                                       nullptr);
}

void Window::on_state(GdkWindowState state) {
  maximized_ = state & GDK_WINDOW_STATE_MAXIMIZED;
  minimized_ = state & GDK_WINDOW_STATE_ICONIFIED;
  fullscreen_ = state & GDK_WINDOW_STATE_FULLSCREEN;
}

void Window::on_configure(int x, int y, int w, int h) {
  if (w != last_w_ || h != last_h_) {
    last_w_ = w;
    last_h_ = h;
    app_.window_event(*this, WindowEvent{WindowEventKind::Resized});
  }
  if (x != last_x_ || y != last_y_) {
    last_x_ = x;
    last_y_ = y;
    app_.window_event(*this, WindowEvent{WindowEventKind::Moved});
  }
}

void Window::on_button(GdkEventButton* event) {
  last_button_ = event->button;
  last_root_x_ = event->x_root;
  last_root_y_ = event->y_root;
  last_time_ = event->time;
}

void Window::on_focus(bool focused) {
  app_.window_event(*this, WindowEvent{focused ? WindowEventKind::Focused : WindowEventKind::Blurred});
}

}  // namespace shell
