#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "webext/release.hpp"

namespace {

void* fake_singleton() { return nullptr; }
void fake_release(void*, bool, bool) {}

// A fake dlsym: answers the names in `present` with fakes of the right kind.
struct Lookup {
  std::set<std::string> present;
  mutable int calls = 0;
  void* operator()(const char* name) const {
    ++calls;
    if (!present.count(name)) return nullptr;
    return std::strstr(name, "singleton") ? reinterpret_cast<void*>(&fake_singleton)
                                          : reinterpret_cast<void*>(&fake_release);
  }
};

const std::string kSingleton = "_ZN3WTF21MemoryPressureHandler9singletonEv";
const std::string kRelease = "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE";

// Without both names, or in a WebKit release not known to take the handler's
// arguments, there is no handler to call: memory stays with WebKit's check.
TEST(MemoryRelease, HandlerOnlyWithBothNamesInAKnownRelease) {
  struct Case {
    std::set<std::string> present;
    unsigned major, minor;
    bool found;
  } cases[] = {
      {{kSingleton, kRelease}, 2, 50, true},
      {{kSingleton, kRelease}, 2, 40, true},
      {{kSingleton}, 2, 50, false},
      {{kRelease}, 2, 50, false},
      {{}, 2, 50, false},
      {{kSingleton, kRelease}, 2, 39, false},
      {{kSingleton, kRelease}, 2, 51, false},
      {{kSingleton, kRelease}, 3, 0, false},
  };
  for (const Case& c : cases) {
    Lookup lookup{c.present};
    webext::MemoryHandler h = webext::find_memory_handler(lookup, c.major, c.minor);
    EXPECT_EQ(static_cast<bool>(h), c.found) << c.major << "." << c.minor << " with " << c.present.size() << " names";
    // A half-found handler is none at all, so no caller can reach the one name.
    EXPECT_EQ(h.singleton != nullptr, c.found) << c.major << "." << c.minor;
    EXPECT_EQ(h.release != nullptr, c.found) << c.major << "." << c.minor;
    if (c.found) { EXPECT_EQ(h.release, &fake_release); }
    // An unknown release is not even looked into.
    if (c.major != 2 || c.minor < 40 || c.minor > 50) { EXPECT_EQ(lookup.calls, 0); }
  }
}

}  // namespace
