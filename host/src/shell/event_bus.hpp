// The pages' listeners: which handler of which window's page takes an event.
// Pages listen from the main thread while the host emits from any thread,
// so every step takes the lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class EventBus {
 public:
  struct Listener {
    std::string label;  // of the listening window
    std::string event;
    long long id;  // the page's handler
  };

  void listen(Listener listener);
  // Only the one handler of that window for that event.
  void unlisten(std::string_view label, std::string_view event, long long id);
  // Every handler of the window: its document is gone.
  void forget(std::string_view label);
  // The handlers `event` goes to, of every window or of `only_label`'s.
  std::vector<Listener> listeners_of(std::string_view event, const std::optional<std::string>& only_label) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace shell
