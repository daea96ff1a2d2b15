// The window-state file, what a save writes, the flags of the commands, the
// monitor check for saved positions and the geometry kept while a window is
// maximised, fullscreen or minimised.
#include "components/window_state/window_state_file.hpp"

#include <gtest/gtest.h>

namespace {

using namespace window_state;
using shell::json;

// Negative coordinates must survive, since a monitor may lie left of or above the main one. The
// two entries have opposite values in each of the four flags, so a flag lost or fixed to one value
// would show.
TEST(WindowStateFile, RoundTrips) {
  StateMap states{{"main", {{100, -20, 1300, 820}, true, false, false, false}},
                  {"notes", {{-1900, 0, 640, 480}, false, true, true, true}}};
  EXPECT_EQ(parse_state_file(serialize_state_file(states)), states);
}

TEST(WindowStateFile, UnreadableFilesAndEntriesAreLeftOut) {
  // This entry names no states, so besides being the valid neighbour of the broken ones it also
  // serves to check the defaults below.
  const std::string good = R"("main": {"x": 1, "y": 2, "width": 1240, "height": 800})";
  // Damage counts at two levels. Text that does not parse as an object gives no entries at all,
  // even when a good one came first, as in the cut-short case. In a readable object just the bad
  // entry is dropped: a zero width, a number given as a string, a 1 in place of a boolean, or a
  // coordinate as large as 1e12.
  struct Case {
    std::string text;
    std::size_t entries;
  } cases[] = {
      {"", 0},
      {"{", 0},
      {"[1, 2]", 0},
      {"null", 0},
      {"\x00\xff garbage", 0},
      {"{" + good + "}", 1},
      {"{" + good + R"(, "b": {"x": 1, "y": 2, "width": 0, "height": 800}})", 1},
      {"{" + good + R"(, "b": {"x": "1", "y": 2, "width": 10, "height": 800}})", 1},
      {"{" + good + R"(, "b": {"x": 1, "y": 2, "width": 10})", 0},  // cut short
      {"{" + good + R"(, "b": {"x": 1, "y": 2, "width": 10, "height": 10, "maximized": 1}})", 1},
      {"{" + good + R"(, "b": {"x": 1e12, "y": 2, "width": 10, "height": 10}})", 1},
      {"{" + good + R"(, "b": 5})", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_state_file(c.text).size(), c.entries) << c.text;
  WindowState s = parse_state_file("{" + good + "}").at("main");
  // After the rectangle come four flags: the second is visible and the third decorations, both
  // true by default. The outer two, maximised and fullscreen, default to false.
  EXPECT_EQ(s, (WindowState{{1, 2, 1240, 800}, false, true, true, false}));  // absent states take their defaults
}

TEST(WindowStateFile, SaveWritesOnlyTheFlaggedParts) {
  // The two states differ in every field, so each case shows exactly which fields its flags
  // carried over from the new state.
  const WindowState before{{10, 20, 800, 600}, false, false, true, false};
  const WindowState now{{30, 40, 1000, 700}, true, true, false, true};
  // Size and position are separate parts of one rectangle: kSize alone gives 1000 by 700 at the
  // old 10,20, and kPosition alone gives 30,40 with the old 800 by 600.
  struct Case {
    std::uint32_t flags;
    WindowState expected;
  } cases[] = {
      {kAllFlags, now},
      {0, before},
      {kSize, {{10, 20, 1000, 700}, false, false, true, false}},
      {kPosition, {{30, 40, 800, 600}, false, false, true, false}},
      {kTrackedFlags, {{30, 40, 1000, 700}, true, false, false, true}},  // visibility stays as it was saved
      {kVisible, {{10, 20, 800, 600}, false, true, true, false}},
      {kMaximized | kFullscreen, {{10, 20, 800, 600}, true, false, true, true}},
      {kDecorations, {{10, 20, 800, 600}, false, false, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(merge_for_save(before, now, c.flags), c.expected) << c.flags;
  // Nothing saved before: everything from now, whatever the flags.
  EXPECT_EQ(merge_for_save(std::nullopt, now, kSize), now);
}

// The six flags add up to 1 + 2 + 4 + 8 + 16 + 32 = 63, so 0 to 63 are valid sets and 64 is the
// first refused. A negative number is refused too, not read as a set of bits.
TEST(WindowStateFile, Flags) {
  const std::string cmd = "plugin:window-state|save_window_state";
  for (long long ok : {0LL, 1LL, 31LL, 63LL}) EXPECT_EQ(*read_flags(shell::Payload::of({{"flags", ok}}), cmd), ok);
  struct Case {
    json args;
    std::string error;
  } cases[] = {
      {{{"flags", 64}},
       "invalid args `flags` for command `plugin:window-state|save_window_state`: unknown state flags 64: "
       "the flags are 1 size, 2 position, 4 maximized, 8 visible, 16 decorations and 32 fullscreen"},
      {{{"flags", -1}},
       "invalid args `flags` for command `plugin:window-state|save_window_state`: unknown state flags -1: "
       "the flags are 1 size, 2 position, 4 maximized, 8 visible, 16 decorations and 32 fullscreen"},
      {{{"flags", "all"}},
       "invalid args `flags` for command `plugin:window-state|save_window_state`: invalid type: string \"all\", expected i64"},
      {json::object(),
       "invalid args `flags` for command `plugin:window-state|save_window_state`: command plugin:window-state|save_window_state missing required key flags"},
  };
  // The whole text is compared: each message names the argument and the command first, then tells
  // an unknown flag from a wrong type and from a missing key.
  for (const auto& c : cases) EXPECT_EQ(read_flags(shell::Payload::of(c.args), cmd).error(), c.error);
}

// Some overlap is not enough: the visible part must be large enough in both directions. In the
// last case the window ends at 3200 and 1050 while the monitor ends at 3200 and 1024, so 100 by 74
// pixels show and that suffices, while 10 pixels in either direction do not.
TEST(WindowStateFile, SavedPositionMustShowOnAMonitor) {
  const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    Rect window;
    bool shown;
  } cases[] = {
      {{100, 100, 1240, 800}, true},
      {{2000, 100, 1240, 800}, true},    // on the second monitor
      {{-1100, 100, 1240, 800}, true},   // mostly off to the left, 140 pixels still show
      {{-1230, 100, 1240, 800}, false},  // a sliver of 10 pixels: cannot be taken hold of
      {{3300, 100, 1240, 800}, false},   // where a third monitor was
      {{100, 1070, 1240, 800}, false},   // only 10 pixels high on screen
      {{100, -790, 1240, 800}, false},
      {{3100, 950, 100, 100}, true},  // a small window in the corner of the second one
  };
  for (const auto& c : cases) EXPECT_EQ(on_some_monitor(c.window, two), c.shown) << c.window.x << "," << c.window.y;
  // With no monitors known, no position counts as shown.
  EXPECT_FALSE(on_some_monitor({0, 0, 100, 100}, {}));
}

// Width and height must both fit the same work area, and an exact match still fits. Position is
// ignored here.
TEST(WindowStateFile, SavedSizeMustFitAWorkArea) {
  const std::vector<Rect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1200}};
  EXPECT_TRUE(fits_some_monitor({0, 0, 1920, 1040}, two));
  EXPECT_TRUE(fits_some_monitor({5000, 5000, 1280, 1041}, two)) << "the second monitor is taller; position aside";
  EXPECT_FALSE(fits_some_monitor({0, 0, 1921, 1040}, two)) << "wider than the wider one";
  // 1300 by 1041 is one pixel too tall for the first area, 1920 by 1040, and 20 too wide for the
  // second, 1280 by 1200. Comparing with the largest width and the largest height separately would
  // wrongly accept it.
  EXPECT_FALSE(fits_some_monitor({0, 0, 1300, 1041}, two)) << "wide for one, tall for the other";
  EXPECT_FALSE(fits_some_monitor({0, 0, 32767, 32767}, two));
  EXPECT_FALSE(fits_some_monitor({0, 0, 100, 100}, {}));
}

// The tracker keeps the geometry to restore later. Reports that come while the window is
// maximised, minimised or fullscreen must not replace it, and since a new size can arrive before
// the state that explains it, a recent one may have to be taken back.
TEST(WindowStateTracker, KeepsTheLastNormalGeometry) {
  const Rect a{100, 100, 1240, 800}, moved{300, 200, 1240, 800}, big{0, 0, 1920, 1080};
  // One report to the tracker. A Geometry step uses just r and at, a State step the three flags
  // and at. The times decide cases: a size reported at 1000 is undone by a maximise at 1020, but a
  // move at 1000 stands when the maximise comes at 5000.
  struct Step {
    enum { Geometry, State } kind;
    Rect r{};
    bool maximized = false, minimized = false, fullscreen = false;
    long long at = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Rect expected;
  } cases[] = {
      {"moved", {{Step::Geometry, moved, false, false, false, 1000}}, moved},
      {"maximised, state first",
       {{Step::State, {}, true, false, false, 1000}, {Step::Geometry, big, false, false, false, 1010}},
       a},
      {"maximised, size reported first",
       {{Step::Geometry, big, false, false, false, 1000}, {Step::State, {}, true, false, false, 1020}},
       a},
      {"moved, then maximised much later",
       {{Step::Geometry, moved, false, false, false, 1000},
        {Step::State, {}, true, false, false, 5000},
        {Step::Geometry, big, false, false, false, 5010}},
       moved},
      {"minimised and moved off screen",
       {{Step::State, {}, false, true, false, 1000},
        {Step::Geometry, {-32000, -32000, 160, 28}, false, false, false, 1010}},
       a},
      {"fullscreen, then back and resized",
       {{Step::State, {}, false, false, true, 1000},
        {Step::Geometry, big, false, false, false, 1010},
        {Step::State, {}, false, false, false, 3000},
        {Step::Geometry, {100, 100, 1000, 700}, false, false, false, 3010}},
       {100, 100, 1000, 700}},
      {"moved, then fullscreen at once",
       {{Step::Geometry, moved, false, false, false, 1000}, {Step::State, {}, false, false, true, 1050}},
       moved},
      {"grown, then maximised at once",  // the size came before the state
       {{Step::Geometry, {100, 100, 1300, 900}, false, false, false, 1000},
        {Step::State, {}, true, false, false, 1050}},
       a},
      {"an empty size", {{Step::Geometry, {5, 5, 0, 0}, false, false, false, 1000}}, a},
  };
  for (const auto& c : cases) {
    Tracker t;
    // Each case starts with a fresh tracker holding a, so a result of a means that the reported
    // geometry was ignored or taken back.
    t.seed(a);
    for (const Step& s : c.steps) {
      // Steps go in the order listed. For fullscreen and back, the big rectangle at 1010 is
      // ignored, the state at 3000 clears fullscreen, and the size at 3010 is then accepted as
      // normal.
      if (s.kind == Step::Geometry) t.on_geometry(s.r, s.at);
      else t.on_state(s.maximized, s.minimized, s.fullscreen, s.at);
    }
    // The normal geometry may be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(t.normal()) << c.name;
    EXPECT_EQ(*t.normal(), c.expected) << c.name;
  }
}

}  // namespace
