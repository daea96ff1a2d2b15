// Memory given back by the web process when the page asks (a screen left, the
// window hidden), instead of waiting for WebKit's own memory check to find the
// process over its threshold. WebKit's handler for that check is reached by
// its exported name: it drops the caches, collects the whole JS heap at once
// and hands the freed pages back. A WebKit without that name leaves memory to
// its own check.
#include "webext/release.hpp"

#include <dlfcn.h>

#include <glib.h>

namespace webext {

namespace {

// WTF::MemoryPressureHandler::singleton() and
// WTF::MemoryPressureHandler::releaseMemory(Critical, Synchronous): both
// arguments are one-byte enums, passed as bool.
using Singleton = void* (*)();
using ReleaseMemory = void (*)(void* handler, bool critical, bool synchronous);

struct Handler {
  Singleton singleton = nullptr;
  ReleaseMemory release = nullptr;
};

const Handler& handler() {
  static const Handler h = [] {
    Handler found;
    found.singleton = reinterpret_cast<Singleton>(dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler9singletonEv"));
    found.release = reinterpret_cast<ReleaseMemory>(
        dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE"));
    if (!found.singleton || !found.release) g_message("memory is given back at WebKit's own memory check only");
    return found;
  }();
  return h;
}

// A page that asks again and again would only burn CPU: asks within this
// gap after a release make one more at its end.
constexpr gint64 kMinGapUs = 10 * G_USEC_PER_SEC;
gint64 g_last = 0;
bool g_pending = false;

gboolean release_now(gpointer) {
  g_pending = false;
  g_last = g_get_monotonic_time();
  const Handler& h = handler();
  if (h.singleton && h.release) h.release(h.singleton(), true, true);
  return G_SOURCE_REMOVE;
}

}  // namespace

void release_memory_soon() {
  if (g_pending) return;
  g_pending = true;
  gint64 wait_us = g_last == 0 ? 0 : kMinGapUs - (g_get_monotonic_time() - g_last);
  // Outside the script that asked: the collection then finds no script
  // running. An ask soon after a release waits for the gap to pass.
  if (wait_us <= 0) g_idle_add_full(G_PRIORITY_LOW, release_now, nullptr, nullptr);
  else g_timeout_add_full(G_PRIORITY_LOW, static_cast<guint>(wait_us / 1000) + 1, release_now, nullptr, nullptr);
}

}  // namespace webext
