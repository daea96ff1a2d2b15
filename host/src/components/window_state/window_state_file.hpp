// What the window-state component keeps per window, its file format and the
// rules that decide what a save writes and what a restore applies. No
// toolkit here, so all of it is testable without a display.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.hpp"
#include "shell/result.hpp"

namespace window_state {

inline constexpr std::string_view kFileName = ".window-state.json";
// Three windows' geometry takes some hundred bytes: a larger file is none of ours.
inline constexpr std::size_t kMaxFileSize = 64 * 1024;

// Which parts of the state a save writes or a restore applies.
enum Flag : std::uint32_t {
  kSize = 1 << 0,
  kPosition = 1 << 1,
  kMaximized = 1 << 2,
  kVisible = 1 << 3,
  kDecorations = 1 << 4,
  kFullscreen = 1 << 5,
};
inline constexpr std::uint32_t kAllFlags = 0x3f;
// What the component tracks, restores at creation and saves at the end.
inline constexpr std::uint32_t kTrackedFlags = kAllFlags & ~kVisible;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct WindowState {
  Rect normal;  // the geometry of the window when neither maximised, fullscreen nor minimised
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

using StateMap = std::map<std::string, WindowState, std::less<>>;

// A file that cannot be read as our format gives an empty map (the windows
// keep their configured geometry); an entry with a bad field is left out.
StateMap parse_state_file(std::string_view text);
std::string serialize_state_file(const StateMap& states);

// The saved entry after a save with `flags`: the flagged parts from `now`,
// the rest from what was saved before (or from `now` when nothing was).
WindowState merge_for_save(const std::optional<WindowState>& saved, const WindowState& now, std::uint32_t flags);

// `flags` of a command: an integer made of the six flags only.
shell::Result<std::uint32_t> read_flags(const shell::Payload& p, std::string_view command);

// A saved position is used only when the window would show on one of the
// monitors (one that was unplugged since is not).
bool on_some_monitor(const Rect& r, const std::vector<Rect>& monitors);

// A saved size is used only when it fits in one monitor's work area: a
// state that does not (a size the page asked for before sizes were bounded,
// a monitor unplugged since) is dropped whole, as if none was saved.
bool fits_some_monitor(const Rect& r, const std::vector<Rect>& work_areas);

// Follows one window's geometry and states as the toolkit reports them and
// keeps its last normal geometry: a minimised, maximised or fullscreen
// window's size and position never become the geometry it is restored to.
class Tracker {
 public:
  // From a restore, or the geometry the window was created with.
  void seed(const Rect& normal);
  // A geometry report; `at_ms` is a monotonic time in milliseconds.
  void on_geometry(const Rect& r, long long at_ms);
  void on_state(bool maximized, bool minimized, bool fullscreen, long long at_ms);
  std::optional<Rect> normal() const { return normal_; }
  bool maximized() const { return maximized_; }
  bool fullscreen() const { return fullscreen_; }

 private:
  std::optional<Rect> normal_, before_;  // before_: the normal geometry before the last change
  long long changed_at_ = -1;
  bool maximized_ = false, minimized_ = false, fullscreen_ = false;
};

}  // namespace window_state
