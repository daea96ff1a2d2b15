// A native window holding one web view that shows the embedded page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/app.hpp"

namespace shell {

struct Size {
  int width, height;
};
struct Position {
  int x, y;
};

class Window {
 public:
  Window(App& app, const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  GtkWindow* gtk() const { return window_; }
  WebKitWebView* view() const { return view_; }
  void load(std::string_view page);
  bool is_local_page() const;

  void show();
  void show_without_focus();
  void hide();
  void set_focus();
  void minimize();
  void unminimize();
  void maximize();
  void unmaximize();
  void toggle_maximize();
  void close();  // a close request: the window event handler may keep it
  void destroy();
  void set_size(int width, int height);
  void set_position(int x, int y);
  void set_fullscreen(bool on);
  void set_ignore_cursor_events(bool on);
  void set_always_on_top(bool on);
  void set_title(const std::string& title);
  // What shows where the page has not painted yet (a window's first show:
  // a hidden view gets no frames, so its first paint comes after the map).
  void set_background(const Rgba& color);
  void start_dragging();

  bool is_visible() const;
  // Whether a compositing manager blends the window with what lies below.
  bool is_composited() const;
  bool is_maximized() const { return maximized_; }
  bool is_minimized() const { return minimized_; }
  bool is_fullscreen() const { return fullscreen_; }
  bool is_focused() const;
  bool is_decorated() const;
  bool is_resizable() const;
  bool is_always_on_top() const { return always_on_top_; }
  Size inner_size() const;
  Size outer_size() const;
  // The size last asked for, which the window may not have taken yet.
  Size asked_size() const { return asked_; }
  Position outer_position() const;
  double scale_factor() const;
  std::string title() const;

  // Hands a JSON message (valid UTF-8, as the JSON writers make it) to the
  // page's handler `id`. It travels as an argument, not as script text, so a
  // large one is not compiled as code.
  void dispatch(long long id, const std::string& message_json);
  // The same message already cut into pieces of valid UTF-8.
  void dispatch(long long id, const std::vector<std::string_view>& pieces);
  // A user message to the page's web process extension (the long-text path);
  // takes a floating `params`.
  void send_to_page(const char* name, GVariant* params, GUnixFDList* fds);

  // Signal plumbing.
  void on_state(GdkWindowState state);
  void on_configure(int x, int y, int w, int h);
  void on_button(GdkEventButton* event);
  void on_focus(bool focused);
  App& app() { return app_; }

 private:
  void center_on_primary_monitor(int width, int height);
  void hold_size(int width, int height);
  App& app_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* ucm_ = nullptr;
  GtkCssProvider* background_css_ = nullptr;
  bool resizable_;
  bool always_on_top_ = false;
  bool maximized_ = false, minimized_ = false, fullscreen_ = false;
  int last_x_ = -1, last_y_ = -1, last_w_ = -1, last_h_ = -1;
  Size asked_{};
  guint last_button_ = 1;
  double last_root_x_ = 0, last_root_y_ = 0;
  guint32 last_time_ = 0;
};

}  // namespace shell
