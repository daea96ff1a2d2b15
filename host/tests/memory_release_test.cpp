#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <webkit2/webkit2.h>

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

const std::string kSingleton = webext::kSingletonName;
const std::string kRelease = webext::kReleaseName;

// Without both names, or in a WebKit release not known to take the handler's
// arguments, there is no handler to call: memory stays with WebKit's check.
TEST(MemoryRelease, HandlerOnlyWithBothNamesInAKnownRelease) {
  struct Case {
    std::set<std::string> present;
    unsigned major, minor;
    bool found;
  };
  // Relative to the range, which widens after a measured run.
  const unsigned major = webext::kHandlerMajor, first = webext::kHandlerFirstMinor, last = webext::kHandlerLastMinor;
  const Case cases[] = {
      {{kSingleton, kRelease}, major, last, true},
      {{kSingleton, kRelease}, major, first, true},
      {{kSingleton}, major, last, false},
      {{kRelease}, major, last, false},
      {{}, major, last, false},
      {{kSingleton, kRelease}, major, first - 1, false},
      {{kSingleton, kRelease}, major, last + 1, false},
      {{kSingleton, kRelease}, major + 1, 0, false},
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
    if (c.major != major || c.minor < first || c.minor > last) { EXPECT_EQ(lookup.calls, 0); }
  }
}

// The WebKit these tests run on, in their output: the web process looks the
// handler up in the same library. In a release it was measured on both names
// must be there, or the release is off unnoticed; in another one the release
// is off by design, and this test is skipped saying so.
TEST(MemoryRelease, ThisMachinesWebKit) {
  unsigned major = webkit_get_major_version(), minor = webkit_get_minor_version();
  unsigned micro = webkit_get_micro_version();
  auto lookup = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
  const bool names = lookup(webext::kSingletonName) && lookup(webext::kReleaseName);
  const bool on = static_cast<bool>(webext::find_memory_handler(lookup, major, minor));
  char said[200];
  std::snprintf(said, sizeof said, "WebKit %u.%u.%u: the memory release is %s (the handler's names are %s)", major,
                minor, micro, on ? "on" : "off", names ? "exported" : "not exported");
  std::printf("%s\n", said);
  RecordProperty("webkit", said);
  if (!webext::handler_known(major, minor))
    GTEST_SKIP() << said << ". It was measured on WebKit " << webext::kHandlerMajor << "." << webext::kHandlerFirstMinor
                 << " to " << webext::kHandlerMajor << "." << webext::kHandlerLastMinor
                 << " only: check the names and the arguments in this WebKit's sources, then widen the range after "
                    "a memory bench run with it (docs/architecture.md, Memory).";
  EXPECT_TRUE(names) << said;
  EXPECT_TRUE(on) << said;
}

}  // namespace
