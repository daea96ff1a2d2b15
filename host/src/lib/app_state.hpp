// The host's one shared state record.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace trelvik {

struct AppState {
  std::mutex toast_mutex;  // guards toast_queue
  std::vector<nlohmann::json> toast_queue;
  // Single flags read and written without a lock: atomics, so the reads from
  // other threads are defined behaviour.
  std::atomic<bool> close_to_tray{true};
  std::atomic<bool> quitting{false};
  std::atomic<bool> main_focused{false};
  std::atomic<bool> widget_wanted{false};
  // A tray host shows the icon, so a window closed to the tray can be found
  // again; written by the tray, read by the main window's close.
  std::atomic<bool> tray_shown{false};
  // The widget window's title in the page's language, told with the tray's
  // labels; empty until the page has said it.
  std::mutex texts_mutex;  // guards widget_title
  std::string widget_title;
};

}  // namespace trelvik
