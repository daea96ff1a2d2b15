#include "lib/toast_window.hpp"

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

}  // namespace trelvik
