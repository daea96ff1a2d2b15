/*
 * Turns saved window states into JSON text and back, and decides which geometry is worth saving or
 * applying. Parsing drops a bad entry without losing its neighbours, and merging overlays only the
 * flagged parts on what was saved. The monitor checks are plain rectangle arithmetic on the
 * caller's lists. Tracker holds the last normal geometry plus the one before it, so that a state
 * report arriving just after a size report can undo it.
 */
#include "components/window_state/window_state_file.hpp"

#include <algorithm>

#include "shell/args.hpp"

namespace window_state {

using shell::json;

namespace {

// A geometry change this soon before the window turns maximised or
// fullscreen is the toolkit reporting the new size before the new state.
constexpr long long kStateRaceMs = 250;

// Missing, non-integer and out-of-range values all give nullopt. The bound of one million either
// way keeps sums such as x + width well inside an int.
std::optional<int> int_field(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  long long v = it->get<long long>();
  if (v < -1000000 || v > 1000000) return std::nullopt;
  return static_cast<int>(v);
}

// An absent key takes the fallback, but a present key of the wrong type gives nullopt, which makes
// parse_entry reject the whole entry.
std::optional<bool> bool_field(const json& o, const char* key, bool fallback) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<WindowState> parse_entry(const json& o) {
  if (!o.is_object()) return std::nullopt;
  auto x = int_field(o, "x"), y = int_field(o, "y"), w = int_field(o, "width"), h = int_field(o, "height");
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  auto maximized = bool_field(o, "maximized", false), visible = bool_field(o, "visible", true),
       decorated = bool_field(o, "decorated", true), fullscreen = bool_field(o, "fullscreen", false);
  if (!maximized || !visible || !decorated || !fullscreen) return std::nullopt;
  return WindowState{{*x, *y, *w, *h}, *maximized, *visible, *decorated, *fullscreen};
}

}  // namespace

StateMap parse_state_file(std::string_view text) {
  StateMap out;
  // With exceptions off, malformed text yields a discarded value, which is not an object and so
  // ends as an empty map.
  json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  for (auto& [label, entry] : j.items())
    if (auto s = parse_entry(entry)) out.emplace(label, *s);
  return out;
}

std::string serialize_state_file(const StateMap& states) {
  json j = json::object();
  for (const auto& [label, s] : states) {
    j[label] = json{{"x", s.normal.x},           {"y", s.normal.y},           {"width", s.normal.width},
                    {"height", s.normal.height}, {"maximized", s.maximized},  {"visible", s.visible},
                    {"decorated", s.decorated},  {"fullscreen", s.fullscreen}};
  }
  return j.dump(2) + "\n";
}

WindowState merge_for_save(const std::optional<WindowState>& saved, const WindowState& now, std::uint32_t flags) {
  // Without a saved entry the flags change nothing, as every part already comes from `now`.
  WindowState out = saved ? *saved : now;
  if (flags & kSize) {
    out.normal.width = now.normal.width;
    out.normal.height = now.normal.height;
  }
  if (flags & kPosition) {
    out.normal.x = now.normal.x;
    out.normal.y = now.normal.y;
  }
  if (flags & kMaximized) out.maximized = now.maximized;
  if (flags & kVisible) out.visible = now.visible;
  if (flags & kDecorations) out.decorated = now.decorated;
  if (flags & kFullscreen) out.fullscreen = now.fullscreen;
  return out;
}

shell::Result<std::uint32_t> read_flags(const shell::Payload& p, std::string_view command) {
  auto v = shell::read_int(p, "flags", command);
  if (!v) return shell::err(v.error());
  // The six flags fill bits 0 to 5, so each value from 0 to 63 is a valid combination and a range
  // check suffices.
  if (*v < 0 || *v > static_cast<long long>(kAllFlags))
    return shell::err(shell::invalid_args(
        "flags", command,
        "unknown state flags " + std::to_string(*v) +
            ": the flags are 1 size, 2 position, 4 maximized, 8 visible, 16 decorations and 32 fullscreen"));
  return static_cast<std::uint32_t>(*v);
}

bool on_some_monitor(const Rect& r, const std::vector<Rect>& monitors) {
  // Enough of the window to take hold of it and move it back.
  int need_w = std::min(64, r.width), need_h = std::min(32, r.height);
  // The overlap is negative when the two lie apart. An 800x600 window at x 1900 on a 1920 wide
  // monitor at 0 overlaps by 20, under the 64 needed, so that monitor does not count.
  for (const Rect& m : monitors) {
    int w = std::min(r.x + r.width, m.x + m.width) - std::max(r.x, m.x);
    int h = std::min(r.y + r.height, m.y + m.height) - std::max(r.y, m.y);
    if (w >= need_w && h >= need_h) return true;
  }
  return false;
}

bool fits_some_monitor(const Rect& r, const std::vector<Rect>& work_areas) {
  return std::any_of(work_areas.begin(), work_areas.end(),
                     [&](const Rect& a) { return r.width <= a.width && r.height <= a.height; });
}

// Forgetting the earlier geometry keeps a following state change from reverting past the seeded
// one.
void Tracker::seed(const Rect& normal) {
  normal_ = normal;
  before_.reset();
  changed_at_ = -1;
}

void Tracker::on_geometry(const Rect& r, long long at_ms) {
  if (maximized_ || minimized_ || fullscreen_ || r.width <= 0 || r.height <= 0) return;
  // A repeated report must not replace before_ or renew the time, or on_state would lose the size
  // to go back to.
  if (normal_ && *normal_ == r) return;
  before_ = normal_;
  normal_ = r;
  changed_at_ = at_ms;
}

void Tracker::on_state(bool maximized, bool minimized, bool fullscreen, long long at_ms) {
  // Both are worked out before the members below are overwritten.
  bool was_normal = !maximized_ && !minimized_ && !fullscreen_;
  bool grows = (maximized && !maximized_) || (fullscreen && !fullscreen_);
  maximized_ = maximized;
  minimized_ = minimized;
  fullscreen_ = fullscreen;
  // Only a change that made the window larger is taken back: a move just
  // before (same size) was the user's own.
  bool larger = normal_ && before_ && normal_->width >= before_->width && normal_->height >= before_->height &&
                (normal_->width > before_->width || normal_->height > before_->height);
  // Growing from 800x600 to 1920x1080 at 1000 ms and turning maximised at 1100 brings 800x600
  // back; at 1300 the larger size would stay.
  if (was_normal && grows && larger && changed_at_ >= 0 && at_ms - changed_at_ <= kStateRaceMs) {
    normal_ = before_;
    before_.reset();
  }
}

}  // namespace window_state
