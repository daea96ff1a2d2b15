/*
 * Publishes one caller-owned AppState through an atomic pointer. manage must come first and only
 * once; a second call, or a lookup before it, ends the process without running destructors or exit
 * handlers.
 */
#include "lib/app_state.hpp"

#include <cstdio>
#include <cstdlib>

namespace trelvik {

namespace {
std::atomic<AppState*> g_state{nullptr};
constexpr const char* kTypeName = "trelvik_lib::AppState";
}  // namespace

void manage(AppState& state) {
  AppState* expected = nullptr;
  if (!g_state.compare_exchange_strong(expected, &state)) {
    std::fprintf(stderr, "state for type '%s' is already being managed\n", kTypeName);
    std::_Exit(1);
  }
}

AppState& app_state() {
  AppState* s = g_state.load();
  if (!s) {
    std::fprintf(stderr, "state() called before manage() for %s\n", kTypeName);
    std::_Exit(1);
  }
  return *s;
}

}  // namespace trelvik
