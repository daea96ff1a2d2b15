#include "config/windows.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "config/app_config.hpp"

namespace config {

const shell::WindowOptions kMainWindow{
    .label = std::string(kMainLabel),
    .page = "index.html",
    .title = std::string(kProductName),
    .width = 1240,
    .height = 800,
    .min_width = 980,
    .min_height = 620,
    .centered = true,
    .visible = false,
    .decorations = false,
    .background = {10, 10, 10, 255},
    // Measured with 10,000 events and every screen visited: WebKit's
    // compositing roughly doubled the web process's memory (some 500 MiB
    // more), and the screens look the same without it.
    .accelerated = false,
};

namespace {

// A card over every other window, off the task bar and the pager, hidden
// until its page shows it and never taking the focus, neither when it appears
// nor when one of its buttons is clicked. The main page's web process serves
// its page too: no process to launch first, and less memory. It is drawn
// without WebKit's compositing, whose buffers would cost more than the card.
shell::WindowOptions overlay(std::string_view label, std::string_view page, std::string title, int width, int height) {
  return {
      .label = std::string(label),
      .page = std::string(page),
      .title = std::move(title),
      .width = width,
      .height = height,
      .min_width = 0,
      .min_height = 0,
      .centered = false,
      .visible = false,
      .decorations = false,
      .resizable = false,
      .always_on_top = true,
      .skip_taskbar = true,  // also kept off the pager
      .focus_on_show = false,
      .transparent = true,
      .background = {0, 0, 0, 0},
      .share_process_with = std::string(kMainLabel),
      .accelerated = false,
  };
}

}  // namespace

// The mini widget; the page sets its real height. It has nothing to type
// into, and a show from the tray or the page must leave the person in the
// window they are using. Measured: its own web process would add some
// 125 MB, WebKit's compositing buffers some 80 MB more.
const shell::WindowOptions kWidgetWindow = overlay(kWidgetLabel, "index.html#widget", "Мини-виджет", 320, 148);

// The toasts. WebKit's compositing would keep buffers for the pills the whole
// day (some 100 MiB with the widget open too); the page draws its picture
// afresh after each entrance, so no earlier frame shows through.
const shell::WindowOptions kToastWindow =
    overlay(kToastLabel, "index.html#toast", std::string(kProductName), kToastWidth, 96);

}  // namespace config
