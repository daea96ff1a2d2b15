// A private message bus for the test process: it becomes the session bus of
// the code under test, and tests open peer connections to it for the fake
// servers and clients on the other end.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gio/gio.h>

inline const char* test_bus_address() {
  // Started once and left up: the bus process ends with the test process.
  static GTestDBus* bus = [] {
    GTestDBus* b = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(b);
    return b;
  }();
  return g_test_dbus_get_bus_address(bus);
}

// A connection of its own to the test bus; the caller unrefs it.
inline GDBusConnection* new_test_connection() {
  GError* e = nullptr;
  GDBusConnection* c =
      g_dbus_connection_new_for_address_sync(test_bus_address(),
                                             GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                             nullptr, nullptr, &e);
  if (!c) {
    std::string text = e->message;
    g_error_free(e);
    throw std::runtime_error("cannot connect to the test bus: " + text);
  }
  return c;
}

// Runs the default main context until `done` holds or the time is up.
inline bool spin_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs the default main context for a while, for "nothing else arrives".
inline void spin_for(int ms) {
  spin_until([] { return false; }, ms);
}

// Owns `name` on `c` (or fails the test's set-up when someone else has it).
inline void own_test_name(GDBusConnection* c, const char* name) {
  GError* e = nullptr;
  GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "RequestName", g_variant_new("(su)", name, 4u /* do not queue */),
                                            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &e);
  if (!r) {
    std::string text = e->message;
    g_error_free(e);
    throw std::runtime_error("could not own " + std::string(name) + ": " + text);
  }
  guint32 answer = 0;
  g_variant_get(r, "(u)", &answer);
  g_variant_unref(r);
  if (answer != 1) throw std::runtime_error("could not own " + std::string(name));
}

inline void release_test_name(GDBusConnection* c, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "ReleaseName", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
                                            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (r) g_variant_unref(r);
}
