#pragma once

namespace trelvik {
// Assembles the application and hands the main thread to the event loop.
// Never returns: the process ends from inside the loop or by a fatal stop.
[[noreturn]] void run();
}  // namespace trelvik
