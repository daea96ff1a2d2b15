// Which accelerators this program holds, for which page channel, and the
// press/release state of each. The key grabbing itself is behind KeyGrabber
// so the bookkeeping runs without a display.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/global_shortcut/accelerator.hpp"
#include "shell/result.hpp"

namespace global_shortcut {

class KeyGrabber {
 public:
  virtual ~KeyGrabber() = default;
  // Takes the combination from the whole desktop; the error text says why
  // not (another program holds it, no such key on this keyboard, ...).
  virtual shell::Status grab(const Accelerator& a, std::string_view text) = 0;
  virtual void ungrab(const Accelerator& a) = 0;
};

// Where a shortcut's events go: a handler the page registered in its window.
struct Channel {
  std::string window_label;
  long long handler = 0;
  bool operator==(const Channel&) const = default;
};

struct ShortcutEvent {
  Channel channel;
  std::string shortcut;  // the text the page registered
  std::string state;     // "Pressed" or "Released"
};

class ShortcutRegistry {
 public:
  explicit ShortcutRegistry(KeyGrabber& grabber) : grabber_(grabber) {}

  // All or nothing: a malformed or taken accelerator fails the call and
  // leaves the earlier registrations as they were. An accelerator this
  // program already holds moves to the new channel (a reloaded page
  // registers its shortcut again).
  shell::Status register_all(const std::vector<std::string>& texts, const Channel& channel);
  // Malformed texts fail the whole call; texts not registered are skipped.
  shell::Status unregister(const std::vector<std::string>& texts);
  void unregister_all();
  // Releases what the page of that window registered: its document is gone,
  // and the page that replaces it registers what it wants again.
  void unregister_window(std::string_view window_label);
  shell::Result<bool> is_registered(std::string_view text) const;

  // Key events by canonical accelerator text. A press while the key is
  // already down (auto-repeat) and a release without a press give nothing.
  std::optional<ShortcutEvent> pressed(const std::string& canonical);
  std::optional<ShortcutEvent> released(const std::string& canonical);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Accelerator accelerator;
    std::string text;
    Channel channel;
    bool down = false;
  };
  KeyGrabber& grabber_;
  std::map<std::string, Entry, std::less<>> entries_;  // by canonical text
};

}  // namespace global_shortcut
