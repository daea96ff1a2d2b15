#include "lib/toast_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>

#include "lib/toast_queue.hpp"

namespace trelvik {

using nlohmann::json;

LogicalPoint toast_position(const MonitorArea& m) {
  double s = m.scale > 0 ? m.scale : 1;
  double x = (m.width / s - kToastWidth) * 0.5 + m.x / s;
  double y = m.y / s + kToastTopMargin;
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

void position_toast(ToastWindows& windows) {
  auto monitor = windows.main_monitor();
  if (!monitor) monitor = windows.primary_monitor();
  if (!monitor) return;
  windows.move(toast_position(*monitor));
}

namespace {

enum class Placed { Created, Existing };

// One main-thread step for every call, so two calls at once never both
// find the window missing and build it twice.
shell::Result<Placed> create_or_place(HostApi& host, ToastWindows& windows) {
  std::promise<shell::Result<Placed>> done;
  auto answer = done.get_future();
  host.run_on_main([&] {
    if (windows.exists()) {
      position_toast(windows);
      done.set_value(Placed::Existing);
      return;
    }
    auto built = windows.create();
    if (!built) {
      done.set_value(shell::err(built.error()));
      return;
    }
    position_toast(windows);
    done.set_value(Placed::Created);
  });
  return answer.get();
}

}  // namespace

shell::Result<json> show_toast(HostApi& host, ToastWindows& windows, AppState& state, json toast) {
  queue_toast(state, toast);
  auto placed = create_or_place(host, windows);
  if (!placed) {
    // Answering an error makes the page send a desktop notification
    // instead; the queued value must not come later as a second notice.
    withdraw_toast(state, toast);
    return shell::err(placed.error());
  }
  // A new window's page pulls the queue when it starts.
  if (*placed == Placed::Existing) {
    // The value is queued and the window's next pull takes it; a failed
    // nudge must not turn into an error, or the page would notify twice.
    if (auto sent = host.emit(kToastEvent, nullptr); !sent)
      std::fprintf(stderr, "toast: the nudge could not be sent: %s\n", sent.error().c_str());
  }
  return json(nullptr);
}

shell::Result<json> toast_visible(ToastWindows& windows, bool visible) {
  if (!windows.exists()) return json(nullptr);
  if (visible) {
    if (auto shown = windows.show_without_focus(); !shown) return shell::err(shown.error());
  } else {
    windows.hide();
  }
  return json(nullptr);
}

shell::Result<std::vector<ShapeBox>> read_shape_boxes(const json& boxes) {
  constexpr const char* kExpected =
      "invalid args `boxes` for command `toast_shape`: expected an array of {x, y, width, height, radius} with finite "
      "numbers, none of width, height and radius negative";
  if (!boxes.is_array()) return shell::err(kExpected);
  std::vector<ShapeBox> out;
  out.reserve(boxes.size());
  for (const json& b : boxes) {
    if (!b.is_object()) return shell::err(kExpected);
    double v[5];
    const char* keys[] = {"x", "y", "width", "height", "radius"};
    for (int i = 0; i < 5; ++i) {
      auto it = b.find(keys[i]);
      if (it == b.end() || !it->is_number() || !std::isfinite(it->get<double>())) return shell::err(kExpected);
      v[i] = it->get<double>();
      if (i >= 2 && v[i] < 0) return shell::err(kExpected);
    }
    out.push_back({v[0], v[1], v[2], v[3], v[4]});
  }
  return out;
}

std::vector<ShapeRect> shape_rects(const std::vector<ShapeBox>& boxes) {
  std::vector<ShapeRect> out;
  for (const ShapeBox& b : boxes) {
    int left = static_cast<int>(std::lround(b.x)), top = static_cast<int>(std::lround(b.y));
    int right = static_cast<int>(std::lround(b.x + b.width)), bottom = static_cast<int>(std::lround(b.y + b.height));
    if (right <= left || bottom <= top) continue;
    double r = std::min({b.radius, (right - left) / 2.0, (bottom - top) / 2.0});
    int corner = static_cast<int>(std::ceil(r));
    // Rows within a corner's reach are inset by the circle at the row's centre.
    for (int y = top; y < bottom; ++y) {
      double from_edge = std::min(y - top, bottom - 1 - y) + 0.5;
      int inset = 0;
      if (from_edge < corner) {
        double dy = r - from_edge;
        inset = dy <= 0 ? 0 : static_cast<int>(std::lround(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
      }
      if (inset == 0 && y - top >= corner && bottom - 1 - y >= corner) {
        // The straight middle in one rectangle.
        int end = bottom - corner;
        out.push_back({left, y, right - left, end - y});
        y = end - 1;
        continue;
      }
      if (right - left - 2 * inset > 0) out.push_back({left + inset, y, right - left - 2 * inset, 1});
    }
  }
  return out;
}

shell::Result<json> toast_shape(ToastWindows& windows, const json& boxes) {
  auto read = read_shape_boxes(boxes);
  if (!read) return shell::err(read.error());
  if (windows.exists()) windows.set_shape(shape_rects(*read));
  return json(nullptr);
}

}  // namespace trelvik
