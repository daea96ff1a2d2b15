// Memory given back by the web process when the page asks (a screen left, the
// window hidden), instead of waiting for WebKit's own memory check to find the
// process over its threshold. WebKit's handler for that check is reached by
// its exported name: it drops the caches, collects the whole JS heap at once
// and hands the freed pages back. WebKit's public interface has nothing that
// does this: JSGarbageCollect only hints at a collection, the web context's
// clear_cache drops the resource cache alone, and the memory pressure
// settings only move the check's thresholds. Measured with 10,000 events and
// every screen visited, the tree held 148-157 MiB with this release, 164-233
// MiB with JSGarbageCollect in its place and 256 MiB with none (goal 250).
// A WebKit without that name, or of a release not known to take these
// arguments, leaves memory to its own check.
#include "webext/release.hpp"

#include <dlfcn.h>

#include <glib.h>
#include <webkit2/webkit-web-extension.h>

namespace webext {

namespace {

const MemoryHandler& handler() {
  static const MemoryHandler h = [] {
    unsigned major = webkit_get_major_version(), minor = webkit_get_minor_version();
    unsigned micro = webkit_get_micro_version();
    MemoryHandler found = find_memory_handler([](const char* name) { return dlsym(RTLD_DEFAULT, name); }, major, minor);
    // Loud when off: memory then stays some 100 MiB higher until WebKit's
    // own check, which no test of this program would explain otherwise.
    if (found) g_info("WebKit %u.%u.%u: the memory release is on", major, minor, micro);
    else if (handler_known(major, minor))
      g_warning(
          "WebKit %u.%u.%u: the memory release is off: WebKit's memory handler is not under the names called; "
          "memory is given back at WebKit's own memory check only",
          major, minor, micro);
    else
      g_message(
          "WebKit %u.%u.%u: the memory release is off: it was measured on WebKit %u.%u to %u.%u only; "
          "memory is given back at WebKit's own memory check only",
          major, minor, micro, kHandlerMajor, kHandlerFirstMinor, kHandlerMajor, kHandlerLastMinor);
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
  if (const MemoryHandler& h = handler()) h.release(h.singleton(), true, true);
  return G_SOURCE_REMOVE;
}

}  // namespace

void report_memory_release() { handler(); }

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
