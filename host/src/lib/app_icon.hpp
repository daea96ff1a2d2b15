// The application icon outside the tray: on every window (what the window
// manager and the taskbar show) and in the desktop entry's icon theme.
#pragma once

namespace trelvik {

// The sizes windows and the icon theme get, all from the one drawing.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Makes the drawn icon, at every size above, the default icon of each window
// made afterwards. After the toolkit has started, before the first window.
void set_default_window_icon();

}  // namespace trelvik
