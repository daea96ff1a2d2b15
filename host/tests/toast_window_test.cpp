// The host side of the toast window over a recording stand-in for the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "fake_host.hpp"
#include "lib/toast_queue.hpp"
#include "lib/toast_window.hpp"

using nlohmann::json;
using trelvik::LogicalPoint;
using trelvik::MonitorArea;

namespace {

// Logs the window steps in call order, so that tests can compare whole sequences. Creating a
// window does not show it, and the two error texts make a step fail when they are not empty.
struct FakeToastWindows : trelvik::ToastWindows {
  bool window = false, shown = false;
  std::string create_error, show_error;
  // The monitors differ in width so that the resulting x tells which one was used: 710 for the
  // main window's, 390 for the primary.
  std::optional<MonitorArea> main{MonitorArea{0, 0, 1920, 1080, 1}}, primary{MonitorArea{0, 0, 1280, 1024, 1}};
  std::vector<std::string> log;
  std::optional<LogicalPoint> at;

  bool exists() override { return window; }
  shell::Status create() override {
    log.push_back("create");
    // The attempt is logged before it fails, and the window still counts as missing afterwards.
    if (!create_error.empty()) return shell::err(create_error);
    window = true;
    return shell::ok_status();
  }
  std::optional<MonitorArea> main_monitor() override { return main; }
  std::optional<MonitorArea> primary_monitor() override { return primary; }
  void move(LogicalPoint p) override {
    log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    at = p;
  }
  shell::Status show_without_focus() override {
    log.push_back("show");
    if (!show_error.empty()) return shell::err(show_error);
    shown = true;
    return shell::ok_status();
  }
  void hide() override {
    log.push_back("hide");
    shown = false;
  }
  // Empty until set_shape is called, which tells a shape never set from one without rectangles.
  std::optional<std::vector<trelvik::ShapeRect>> shape;
  trelvik::ShapeRect asked{0, 0, 500, 96};
  trelvik::ShapeRect area() override { return asked; }
  void set_shape(const std::vector<trelvik::ShapeRect>& rects) override { shape = rects; }
};

// Emissions with their payloads; an emission can be made to fail.
struct EmittingHost : FakeHost {
  // Guards the list against emissions from several threads. The tests read it without the lock, so
  // they must first join the threads that emit.
  std::mutex m;
  std::vector<std::pair<std::string, json>> emitted;
  std::string emit_error;
  shell::Status emit(std::string_view e, const json& payload) override {
    std::lock_guard lock(m);
    // A failed emission is not recorded, so the list holds only those that went through.
    if (!emit_error.empty()) return shell::err(emit_error);
    emitted.emplace_back(std::string(e), payload);
    return shell::ok_status();
  }
};

// The monitor's position and size are divided by its scale before the 500 wide toast is centred.
// For the second case the left edge is 1920 / 1.25 = 1536 and the width 2560 / 1.25 = 2048, so x =
// 1536 + (2048 - 500) / 2 = 2310. For the third, y = 200 / 2 + 10 = 110.
TEST(ToastPosition, CentredOnTheMonitorTenLogicalPixelsBelowItsTop) {
  struct Case {
    MonitorArea m;
    LogicalPoint p;
  } cases[] = {
      {{0, 0, 1920, 1080, 1}, {710, 10}},
      {{1920, 0, 2560, 1440, 1.25}, {2310, 10}},  // a scaled second monitor
      {{0, 200, 3840, 2160, 2}, {710, 110}},
      {{-1280, 0, 1280, 1024, 1}, {-890, 10}},  // left of the primary
  };
  for (const auto& c : cases) {
    auto p = trelvik::toast_position(c.m);
    EXPECT_EQ(p.x, c.p.x) << c.m.x;
    EXPECT_EQ(p.y, c.p.y) << c.m.x;
  }
}

TEST(ToastPosition, FollowsTheMainWindowsMonitorElseThePrimaryElseStays) {
  FakeToastWindows w;
  w.main = MonitorArea{1920, 0, 1920, 1080, 1};
  trelvik::position_toast(w);
  // 1920 + (1920 - 500) / 2 = 2630.
  EXPECT_EQ(w.log.back(), "move 2630,10");
  w.main.reset();
  trelvik::position_toast(w);
  EXPECT_EQ(w.log.back(), "move 390,10");
  w.primary.reset();
  // Cleared so that an empty log proves that no move was made without a monitor.
  w.log.clear();
  trelvik::position_toast(w);
  EXPECT_TRUE(w.log.empty());
}

TEST(ShowToast, TheFirstBuildsAndPlacesTheWindowWithoutANudge) {
  EmittingHost host;
  FakeToastWindows w;
  trelvik::AppState state;
  auto r = trelvik::show_toast(host, w, state, json{{"id", "a"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), nullptr);
  EXPECT_EQ(w.log, (std::vector<std::string>{"create", "move 710,10"}));
  EXPECT_FALSE(w.shown);  // its page shows it
  EXPECT_TRUE(host.emitted.empty());
  // The value waits in the queue, where the new page can fetch it, so no event is needed for the
  // first toast.
  EXPECT_EQ(trelvik::take_toasts(state), std::vector<json>{json({{"id", "a"}})});
}

TEST(ShowToast, AnExistingWindowIsPlacedAgainAndNudged) {
  EmittingHost host;
  FakeToastWindows w;
  w.window = true;
  trelvik::AppState state;
  // A JSON null is a value like the others: it is queued and comes back in its place.
  for (json v : {json{{"id", "a"}}, json(nullptr), json{{"id", "c"}}})
    ASSERT_TRUE(trelvik::show_toast(host, w, state, v));
  EXPECT_EQ(w.log, (std::vector<std::string>{"move 710,10", "move 710,10", "move 710,10"}));
  ASSERT_EQ(host.emitted.size(), 3u);
  // The event carries no toast. It only tells the page to look, and the values travel through the
  // queue alone.
  EXPECT_EQ(host.emitted[0], (std::pair<std::string, json>{"trelvik://toast", nullptr}));
  EXPECT_EQ(trelvik::take_toasts(state), (std::vector<json>{json{{"id", "a"}}, nullptr, json{{"id", "c"}}}));
  // Taking the toasts empties the queue, so no value is handed out twice.
  EXPECT_TRUE(trelvik::take_toasts(state).empty());
}

TEST(ShowToast, AFailedNudgeIsNoErrorTheValueWaitsForThePull) {
  EmittingHost host;
  // Makes emit answer an error although the window exists. The value must then stay queued, as a
  // later pull can still deliver it.
  host.emit_error = "only alphanumeric";
  FakeToastWindows w;
  w.window = true;
  trelvik::AppState state;
  auto r = trelvik::show_toast(host, w, state, json{{"id", "a"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(trelvik::take_toasts(state).size(), 1u);
}

TEST(ShowToast, AWindowThatCannotBeBuiltAnswersItsErrorAndTakesItsValueBack) {
  EmittingHost host;
  FakeToastWindows w;
  trelvik::AppState state;
  // Queued beforehand to show that a failed call removes its own value only and does not clear the
  // queue.
  trelvik::queue_toast(state, json{{"id", "earlier"}});
  w.create_error = "the web view could not be made";
  auto r = trelvik::show_toast(host, w, state, json{{"id", "b"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the web view could not be made");
  // The page falls back to a desktop notification; this value never comes as a toast too.
  EXPECT_EQ(trelvik::take_toasts(state), std::vector<json>{json({{"id", "earlier"}})});
}

// The main thread as a loop of its own: window steps run there one by one.
struct MainThreadHost : EmittingHost {
  std::mutex qm;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  bool done = false;
  // Declared last on purpose: members are initialised in order, and the thread uses the mutex, the
  // condition variable, the queue and the flag as soon as it starts.
  std::thread main{[this] {
    std::unique_lock lock(qm);
    for (;;) {
      cv.wait(lock, [&] { return done || !queue.empty(); });
      // The wait ends with an empty queue only when done is set, so steps still queued at shutdown
      // run before the thread leaves.
      if (queue.empty()) return;
      auto fn = std::move(queue.front());
      queue.pop_front();
      // The lock is released while a step runs, so that other threads can queue more and the step
      // itself may call run_on_main without a deadlock.
      lock.unlock();
      fn();
      lock.lock();
    }
  }};
  void run_on_main(std::function<void()> fn) override {
    std::lock_guard lock(qm);
    queue.push_back(std::move(fn));
    cv.notify_one();
  }
  ~MainThreadHost() override {
    {
      // The flag is set under the lock, otherwise the loop could check it just before the change
      // and then miss the wake-up. The join has to follow before any member the thread uses is
      // destroyed.
      std::lock_guard lock(qm);
      done = true;
    }
    cv.notify_one();
    main.join();
  }
};

// Creation takes a while, so unguarded calls would both find no window.
struct SlowToastWindows : FakeToastWindows {
  // Counts attempts, including those refused because a window exists.
  int builds = 0;
  shell::Status create() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++builds;
    // A second build answers an error, so a race between calls would show both in the build count
    // and in the failed calls.
    if (window) return shell::err("a window with the label `toast` already exists");
    window = true;
    return shell::ok_status();
  }
};

TEST(ShowToast, CallsAtOnceBuildOneWindowAndAllSucceed) {
  MainThreadHost host;
  SlowToastWindows w;
  trelvik::AppState state;
  std::vector<std::thread> calls;
  std::atomic<int> failed{0};
  for (int i = 0; i < 4; ++i)
    calls.emplace_back([&, i] {
      if (!trelvik::show_toast(host, w, state, json(i))) ++failed;
    });
  // All calls must have returned before the counts and the emissions are read.
  for (auto& t : calls) t.join();
  EXPECT_EQ(w.builds, 1);
  EXPECT_EQ(failed, 0);
  // One of the four calls builds the window and emits nothing, which leaves 4 - 1 = 3 nudges.
  EXPECT_EQ(host.emitted.size(), 3u);  // every call after the build nudges the new page
  EXPECT_EQ(trelvik::take_toasts(state).size(), 4u);
}

TEST(ToastVisible, ShowsWithoutFocusHidesAndLeavesAMissingWindowAlone) {
  FakeToastWindows w;
  // Without a window the call succeeds and does nothing, so a caller need not check for one first.
  auto none = trelvik::toast_visible(w, true);
  ASSERT_TRUE(none);
  EXPECT_TRUE(w.log.empty());
  w.window = true;
  ASSERT_TRUE(trelvik::toast_visible(w, true));
  EXPECT_TRUE(w.shown);
  ASSERT_TRUE(trelvik::toast_visible(w, false));
  EXPECT_FALSE(w.shown);
  EXPECT_EQ(w.log, (std::vector<std::string>{"show", "hide"}));
  w.show_error = "the toast window has no native window";
  auto failed = trelvik::toast_visible(w, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "the toast window has no native window");
}

TEST(ToastShape, TakesOnlyAnArrayOfBoxesOfFiniteNumbers) {
  const std::string expected =
      "invalid args `boxes` for command `toast_shape`: expected an array of {x, y, width, height, radius} with finite "
      "numbers, none of width, height and radius negative";
  json box = {{"x", 10}, {"y", 10}, {"width", 480}, {"height", 66}, {"radius", 22}};
  // This helper and the next spoil a copy of a valid box in exactly one place, so each refusal
  // below can be put down to that one fault.
  auto without = [&](const char* key) {
    json b = box;
    b.erase(key);
    return b;
  };
  auto with = [&](const char* key, json v) {
    json b = box;
    b[key] = v;
    return b;
  };
  for (const json& bad :
       {json(box), json{{"boxes", json::array({box})}}, json::array({1}), json::array({without("radius")}),
        json::array({with("x", "10")}), json::array({with("width", -1)}), json::array({with("radius", -0.5)}),
        json::array({with("y", std::numeric_limits<double>::infinity())})}) {
    auto r = trelvik::read_shape_boxes(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), expected) << bad;
  }
  // Only sizes and the radius must not be negative. A position may be, since a box can begin
  // outside the window.
  auto ok = trelvik::read_shape_boxes(json::array({box, with("x", -6.5)}));
  ASSERT_TRUE(ok) << ok.error();
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[1].x, -6.5);
  EXPECT_EQ((*ok)[0].radius, 22);
}

// Pixels of the rectangles, each counted once.
std::set<std::pair<int, int>> pixels(const std::vector<trelvik::ShapeRect>& rects) {
  std::set<std::pair<int, int>> out;
  // Right and bottom edges are exclusive: {10, 10, 480, 66} covers x from 10 to 489 and y from 10
  // to 75.
  for (const auto& r : rects)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) out.insert({x, y});
  return out;
}

// Far larger than any box below.
constexpr trelvik::ShapeRect kWide{-100, -100, 1000, 1000};

// With the default area nothing is cut, so a test sees the shape of the box alone. An error is
// reported as a failure and gives an empty list, which lets the test go on.
std::vector<trelvik::ShapeRect> rects_of(const std::vector<trelvik::ShapeBox>& boxes, trelvik::ShapeRect area = kWide) {
  auto r = trelvik::shape_rects(boxes, area);
  EXPECT_TRUE(r) << r.error();
  return r ? *r : std::vector<trelvik::ShapeRect>{};
}

TEST(ToastShape, CutsRoundedCornersRowByRowAndKeepsTheStraightPartsWhole) {
  // A square box is one rectangle.
  EXPECT_EQ(rects_of({{10, 10, 480, 66, 0}}), (std::vector<trelvik::ShapeRect>{{10, 10, 480, 66}}));
  // A circle of radius 12 (the close button): in are the pixels whose centres
  // lie inside it, within rounding.
  auto circle = pixels(rects_of({{-6, -6, 24, 24, 12}}));
  for (int y = -6; y < 18; ++y)
    for (int x = -6; x < 18; ++x) {
      // Distance from the pixel's centre, hence the 0.5, to the circle's centre at (6, 6). The
      // corner pixel (-6, -6) is 11.5 away on both axes, about 16.3 in all, and so lies outside.
      double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6);
      // Distances from 11.5 to 12.5 are left unjudged, since rounding may put those pixels on
      // either side.
      if (d < 11.5) { EXPECT_TRUE(circle.count({x, y})) << x << "," << y; }
      if (d > 12.5) { EXPECT_FALSE(circle.count({x, y})) << x << "," << y; }
    }
  // A pill: the middle rows whole in one rectangle, the four corners cut alike.
  auto rects = rects_of({{10, 10, 480, 66, 22}});
  // At most one rectangle for each of the 22 corner rows at the top and at the bottom, and one for
  // the middle: 45.
  EXPECT_LE(rects.size(), 2u * 22 + 1);
  // The corners end at y = 10 + 22 = 32 and begin again at 76 - 22 = 54, so one rectangle of full
  // width has to span at least these rows.
  EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [](const trelvik::ShapeRect& r) {
    return r.x == 10 && r.width == 480 && r.y <= 32 && r.y + r.height >= 54;
  }));
  auto pill = pixels(rects);
  for (int y = 10; y < 76; ++y)
    for (int x = 10; x < 490; ++x) {
      bool in = pill.count({x, y});
      // 499 - x mirrors the columns 10 to 489, and 85 - y on the next line the rows 10 to 75.
      EXPECT_EQ(in, pill.count({499 - x, y}) == 1) << x << "," << y;
      EXPECT_EQ(in, pill.count({x, 85 - y}) == 1) << x << "," << y;
    }
  EXPECT_FALSE(pill.count({10, 10}));
  // The first pixels past the corner on the top and left edges, at 10 + 22 = 32, belong to the
  // shape.
  EXPECT_TRUE(pill.count({32, 10}) && pill.count({10, 32}));
  // Nothing for an empty box.
  EXPECT_TRUE(rects_of({{5, 5, 0, 30, 4}}).empty());
}

TEST(ToastShape, KeepsToTheWindowWhateverTheBoxes) {
  const trelvik::ShapeRect window{0, 0, 500, 96};
  // Each box cut to the window, its corners where the whole box has them.
  auto inside = [](const std::vector<trelvik::ShapeRect>& rects) {
    for (const auto& r : rects) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.width, 500);
      EXPECT_LE(r.y + r.height, 96);
    }
  };
  // Below the window: nothing.
  EXPECT_TRUE(rects_of({{0, 40000, 10, 10, 2}}, window).empty());
  // Taller than the window: its top corners, then whole rows to the window's bottom.
  auto tall = rects_of({{0, 0, 100, 70000, 50}}, window);
  inside(tall);
  auto tall_pixels = pixels(tall);
  // A height of 200 gives the same picture, as its lower corners begin only at row 150, below the
  // window's 96 rows.
  EXPECT_EQ(tall_pixels, pixels(rects_of({{0, 0, 100, 200, 50}}, window)));
  EXPECT_TRUE(tall_pixels.count({0, 95}) && tall_pixels.count({99, 95}) && !tall_pixels.count({0, 0}));
  // Huge radii and far edges cost rows of the window only, and stay in it.
  for (const trelvik::ShapeBox& b :
       {trelvik::ShapeBox{0, 0, 32000, 32000, 16000}, trelvik::ShapeBox{-1e9, -1e9, 2e9, 2e9, 1e9},
        trelvik::ShapeBox{-30000, 10, 60000, 60000, 30000}}) {
    auto rects = rects_of({b}, window);
    inside(rects);
    // One rectangle for each window row at most, however many rows the box's corners span.
    EXPECT_LE(rects.size(), 96u) << b.x << " " << b.radius;
  }
  // The part of a pill left of the window is cut off, the rest kept.
  auto left = pixels(rects_of({{-10, 10, 100, 66, 22}}, window));
  auto whole = pixels(rects_of({{-10, 10, 100, 66, 22}}));
  // Cutting must not move the corners: the cut pill equals the whole one without its columns left
  // of 0, and gets no new rounding at the window's edge.
  std::erase_if(whole, [](const auto& p) { return p.first < 0; });
  EXPECT_EQ(left, whole);
}

TEST(ToastShape, RefusesMoreBoxesOrRectanglesThanAToastNeeds) {
  json box = {{"x", 10}, {"y", 10}, {"width", 480}, {"height", 66}, {"radius", 22}};
  EXPECT_TRUE(trelvik::read_shape_boxes(json::array()));
  // Exactly the limit is still accepted; the next line goes one over it.
  EXPECT_TRUE(trelvik::read_shape_boxes(json(std::vector<json>(trelvik::kMaxShapeBoxes, box))));
  auto many = trelvik::read_shape_boxes(json(std::vector<json>(trelvik::kMaxShapeBoxes + 1, box)));
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(), "invalid args `boxes` for command `toast_shape`: more than 32 boxes");
  // Round boxes as tall as the largest window X can hold, each corner row a rectangle of its own.
  std::vector<trelvik::ShapeBox> round(trelvik::kMaxShapeBoxes, trelvik::ShapeBox{0, 0, 32767, 32767, 16383});
  // The number of boxes is within its limit here, so the refusal comes from the second limit, on
  // rectangles. It is an error and not a shortened list.
  auto rows = trelvik::shape_rects(round, {0, 0, 32767, 32767});
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error(), "invalid args `boxes` for command `toast_shape`: the shape needs more than 4096 rectangles");
}

TEST(ToastShape, AppliesToAnExistingWindowOnly) {
  FakeToastWindows w;
  json boxes = json::array({{{"x", 10}, {"y", 10}, {"width", 480}, {"height", 66}, {"radius", 0}}});
  ASSERT_TRUE(trelvik::toast_shape(w, boxes));
  // Without a window the call succeeds, but the shape is dropped and not kept for a window made
  // later.
  EXPECT_FALSE(w.shape);
  w.window = true;
  auto r = trelvik::toast_shape(w, boxes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), nullptr);
  EXPECT_EQ(w.shape, (std::vector<trelvik::ShapeRect>{{10, 10, 480, 66}}));
  EXPECT_FALSE(trelvik::toast_shape(w, json::object()));
  EXPECT_EQ(w.shape->size(), 1u);  // a refused shape leaves the last one
  // Cut to the size last asked for, however large that was.
  w.asked = {0, 0, 500, 40};
  ASSERT_TRUE(trelvik::toast_shape(w, boxes));
  // The box reaches from row 10 to 76 and the area ends at 40, which leaves 40 - 10 = 30 rows.
  EXPECT_EQ(w.shape, (std::vector<trelvik::ShapeRect>{{10, 10, 480, 30}}));
  w.asked = {0, 0, 500, 70000};
  json tall = json::array({{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 1e6}, {"radius", 0}}});
  ASSERT_TRUE(trelvik::toast_shape(w, tall));
  // Both the box and the area reach beyond this height, so 32767 is a bound of its own on the
  // rectangles.
  EXPECT_EQ(w.shape, (std::vector<trelvik::ShapeRect>{{0, 0, 10, 32767}}));
}

}  // namespace
