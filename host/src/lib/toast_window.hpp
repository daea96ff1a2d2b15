// The toast window: created on the first toast, placed at the top of the
// main window's monitor, shown and hidden by its page without ever taking
// the keyboard focus, and never closed by the host.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/windows.hpp"
#include "lib/app_state.hpp"
#include "lib/host_api.hpp"
#include "shell/result.hpp"

namespace trelvik {

inline constexpr std::string_view kToastLabel = config::kToastLabel;
inline constexpr std::string_view kToastEvent = "trelvik://toast";
inline constexpr int kToastWidth = config::kToastWidth;
inline constexpr int kToastTopMargin = 10;

// Centred horizontally on the monitor, 10 logical pixels below its top.
LogicalPoint toast_position(const MonitorArea& monitor);

// A rectangle of the window, in its own logical pixels.
struct ShapeRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ShapeRect&) const = default;
};

// What the toast page draws: its pills as rounded boxes, in window pixels.
struct ShapeBox {
  double x = 0, y = 0, width = 0, height = 0, radius = 0;
};

// Bounds on what a page may ask for: the toasts need a few boxes and a few
// hundred rectangles; a region of many more would hold up the main thread.
inline constexpr std::size_t kMaxShapeBoxes = 32;
inline constexpr std::size_t kMaxShapeRects = 4096;
// X takes window coordinates as 16-bit numbers.
inline constexpr int kMaxWindowCoordinate = 32767;

// The page's `boxes` argument: an array of at most kMaxShapeBoxes
// {x, y, width, height, radius} objects of finite numbers, sizes and radii
// not negative.
shell::Result<std::vector<ShapeBox>> read_shape_boxes(const nlohmann::json& boxes);

// The pixels the boxes cover within `area`, as rectangles for a region: a
// rounded corner is cut row by row, a pixel in when its centre lies inside
// the box; rows alike one under another make one rectangle. More than
// kMaxShapeRects is an error.
shell::Result<std::vector<ShapeRect>> shape_rects(const std::vector<ShapeBox>& boxes, ShapeRect area);

// What the toast window needs of the shell; main thread only.
class ToastWindows {
 public:
  virtual ~ToastWindows() = default;
  virtual bool exists() = 0;
  // Builds the hidden window; the error is the shell's text.
  virtual shell::Status create() = 0;
  virtual std::optional<MonitorArea> main_monitor() = 0;
  virtual std::optional<MonitorArea> primary_monitor() = 0;
  virtual void move(LogicalPoint at) = 0;
  // Shown above other windows without taking the focus.
  virtual shell::Status show_without_focus() = 0;
  virtual void hide() = 0;
  // The window's size as last asked for, at 0, 0.
  virtual ShapeRect area() = 0;
  // The pointer passes through the window outside `rects`; without a
  // compositing manager nothing is drawn there either.
  virtual void set_shape(const std::vector<ShapeRect>& rects) = 0;
};

// Places an existing toast window; every failure leaves it where it is.
void position_toast(ToastWindows& windows);

// show_toast's body (a task): queue, then create or place the window on the
// main thread one call at a time, then nudge an existing window's page.
shell::Result<nlohmann::json> show_toast(HostApi& host, ToastWindows& windows, AppState& state, nlohmann::json toast);

// toast_visible's body (main thread).
shell::Result<nlohmann::json> toast_visible(ToastWindows& windows, bool visible);

// toast_shape's body (main thread): the window takes the page's boxes, cut
// to its area, as its shape; absent, it does nothing.
shell::Result<nlohmann::json> toast_shape(ToastWindows& windows, const nlohmann::json& boxes);

}  // namespace trelvik
