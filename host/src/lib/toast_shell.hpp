// The toast window over the real shell (GTK on X11).
#pragma once

#include "lib/toast_window.hpp"

namespace shell {
class App;
}

namespace trelvik {

class ShellToastWindows : public ToastWindows {
 public:
  explicit ShellToastWindows(shell::App& app) : app_(app) {}
  bool exists() override;
  shell::Status create() override;
  std::optional<MonitorArea> main_monitor() override;
  std::optional<MonitorArea> primary_monitor() override;
  void move(LogicalPoint at) override;
  shell::Status show_without_focus() override;
  void hide() override;
  ShapeRect area() override;
  void set_shape(const std::vector<ShapeRect>& rects) override;

 private:
  void apply_shape();
  // Has the form of a swapped GLib signal handler, so the object comes first.
  static void composited_changed(void* self, void* screen);
  shell::App& app_;
  // The last rectangles given, kept so that a compositing change can apply them again.
  std::vector<ShapeRect> shape_;
  // Tells an empty shape from none yet: until set_shape runs, the window stays whole.
  bool shaped_ = false;
};

}  // namespace trelvik
