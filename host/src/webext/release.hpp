#pragma once

namespace webext {

// Drops WebKit's caches, collects the whole JS heap and gives the freed
// memory back, once the page's current task has ended; asks made within a
// few seconds of the last one are one release.
void release_memory_soon();

// Says on the web process's stderr, at the extension's start, which WebKit
// runs and whether the release is on ("WebKit 2.50.6: the memory release is
// on", a debug message of this log domain; "... is off: ..." always): the
// handler is looked up once, here.
void report_memory_release();

// WTF::MemoryPressureHandler::singleton() and
// WTF::MemoryPressureHandler::releaseMemory(Critical, Synchronous): both
// arguments are one-byte enums, passed as bool.
struct MemoryHandler {
  using Singleton = void* (*)();
  using Release = void (*)(void* handler, bool critical, bool synchronous);
  Singleton singleton = nullptr;
  Release release = nullptr;
  explicit operator bool() const { return singleton && release; }
};

// The WebKit releases whose handler was called with these arguments on this
// machine's engine (and whose names and enums stayed the same since the
// oldest one built against). A WebKit outside them runs with the release off
// and says so at start; see docs/architecture.md before widening them.
inline constexpr unsigned kHandlerMajor = 2, kHandlerFirstMinor = 40, kHandlerLastMinor = 50;
inline constexpr const char* kSingletonName = "_ZN3WTF21MemoryPressureHandler9singletonEv";
inline constexpr const char* kReleaseName =
    "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE";

constexpr bool handler_known(unsigned major, unsigned minor) {
  return major == kHandlerMajor && minor >= kHandlerFirstMinor && minor <= kHandlerLastMinor;
}

// The handler, found through `lookup` (dlsym of the running process): none
// in another WebKit release, where a same-named function might take other
// arguments and a call could crash the web process, and none when either
// name is missing. Without one, memory is left to WebKit's own check.
template <class Lookup>
MemoryHandler find_memory_handler(Lookup&& lookup, unsigned major, unsigned minor) {
  if (!handler_known(major, minor)) return {};
  MemoryHandler h;
  h.singleton = reinterpret_cast<MemoryHandler::Singleton>(lookup(kSingletonName));
  h.release = reinterpret_cast<MemoryHandler::Release>(lookup(kReleaseName));
  return h ? h : MemoryHandler{};
}

}  // namespace webext
