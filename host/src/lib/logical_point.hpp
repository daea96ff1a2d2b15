// A place on the desktop in logical pixels (before the monitor's scale).
#pragma once

namespace trelvik {

struct LogicalPoint {
  int x = 0, y = 0;
};

}  // namespace trelvik
