// Desktop-wide key grabs on the X11 root window. The grab itself (rather than
// a library that reports presses only) lets the release reach us too.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "components/global_shortcut/shortcut_registry.hpp"

namespace global_shortcut {

class X11KeyGrabber : public KeyGrabber {
 public:
  // Called on the main thread with the canonical text of a grabbed
  // combination: true on its press, false on its release.
  using KeyHandler = std::function<void(const std::string& canonical, bool pressed)>;
  explicit X11KeyGrabber(KeyHandler on_key) : on_key_(std::move(on_key)) {}
  ~X11KeyGrabber() override;
  X11KeyGrabber(const X11KeyGrabber&) = delete;
  X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

  shell::Status grab(const Accelerator& a, std::string_view text) override;
  void ungrab(const Accelerator& a) override;

  // Internal: the root window's event filter.
  bool on_x_key(int keycode, unsigned state, bool press);

 private:
  struct Grab {
    int keycode;
    unsigned mods;  // X modifier mask without the lock keys
    std::string canonical;
  };
  void set_filter(bool on);
  KeyHandler on_key_;
  std::vector<Grab> grabs_;
  std::map<int, std::string> down_;  // keycode → combination awaiting its release
  bool filtering_ = false;
};

}  // namespace global_shortcut
