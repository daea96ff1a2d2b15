#include "lib/toast_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>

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
  if (boxes.size() > kMaxShapeBoxes)
    return shell::err("invalid args `boxes` for command `toast_shape`: more than " + std::to_string(kMaxShapeBoxes) +
                      " boxes");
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

namespace {

// Far enough outside any window that a box's corners keep their place, and
// small enough for an int.
int edge(double v) {
  constexpr double kFar = 1 << 20;
  return static_cast<int>(std::lround(std::clamp(v, -kFar, kFar)));
}

}  // namespace

shell::Result<std::vector<ShapeRect>> shape_rects(const std::vector<ShapeBox>& boxes, ShapeRect area) {
  std::vector<ShapeRect> out;
  const int area_right = area.x + area.width, area_bottom = area.y + area.height;
  for (const ShapeBox& b : boxes) {
    int left = edge(b.x), top = edge(b.y);
    int right = edge(b.x + b.width), bottom = edge(b.y + b.height);
    if (right <= left || bottom <= top) continue;
    double r = std::min({b.radius, (right - left) / 2.0, (bottom - top) / 2.0});
    int corner = static_cast<int>(std::ceil(r));
    // Only the rows inside the area: a huge box costs no more than the window.
    for (int y = std::max(top, area.y), end = std::min(bottom, area_bottom); y < end; ++y) {
      int to_top = y - top, to_bottom = bottom - 1 - y;
      int inset = 0;
      if (to_top >= corner && to_bottom >= corner) {
        // The straight middle at once.
        int last = std::min(bottom - corner, end);
        int from = std::max(left, area.x), to = std::min(right, area_right);
        if (to > from) out.push_back({from, y, to - from, last - y});
        y = last - 1;
      } else {
        // The row's inset is that of the circle at the row's centre.
        double dy = r - (std::min(to_top, to_bottom) + 0.5);
        if (dy > 0) inset = static_cast<int>(std::lround(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
        int from = std::max(left + inset, area.x), to = std::min(right - inset, area_right);
        if (to <= from) continue;
        ShapeRect row{from, y, to - from, 1};
        if (!out.empty() && out.back().x == row.x && out.back().width == row.width &&
            out.back().y + out.back().height == y)
          ++out.back().height;
        else out.push_back(row);
      }
      if (out.size() > kMaxShapeRects)
        return shell::err("invalid args `boxes` for command `toast_shape`: the shape needs more than " +
                          std::to_string(kMaxShapeRects) + " rectangles");
    }
  }
  return out;
}

shell::Result<json> toast_shape(ToastWindows& windows, const json& boxes) {
  auto read = read_shape_boxes(boxes);
  if (!read) return shell::err(read.error());
  if (!windows.exists()) return json(nullptr);
  ShapeRect area = windows.area();
  area = {0, 0, std::clamp(area.width, 0, kMaxWindowCoordinate), std::clamp(area.height, 0, kMaxWindowCoordinate)};
  auto rects = shape_rects(*read, area);
  if (!rects) return shell::err(rects.error());
  windows.set_shape(*rects);
  return json(nullptr);
}

}  // namespace trelvik
