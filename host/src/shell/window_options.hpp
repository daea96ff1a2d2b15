// How a window is made: its page, size, place and looks.
#pragma once

#include <optional>
#include <string>

namespace shell {

struct Rgba {
  unsigned char r = 0, g = 0, b = 0, a = 255;
};

struct WindowOptions {
  std::string label;
  std::string page = "index.html";  // path of the embedded page, with an optional fragment
  std::string title;
  int width = 800, height = 600;
  int min_width = 0, min_height = 0;
  std::optional<int> x, y;
  bool centered = false;
  bool visible = true;
  bool decorations = true;
  bool resizable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focus_on_show = true;
  bool transparent = false;
  Rgba background{255, 255, 255, 255};
  // The label of a window whose web process this one's page shares (one
  // process less); its own process when that window does not exist.
  std::string share_process_with;
  // false: the page is drawn without WebKit's compositing, for a small window
  // where its buffers would cost more memory than the page itself.
  bool accelerated = true;
};

}  // namespace shell
