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

struct FakeToastWindows : trelvik::ToastWindows {
  bool window = false, shown = false;
  std::string create_error, show_error;
  std::optional<MonitorArea> main{MonitorArea{0, 0, 1920, 1080, 1}}, primary{MonitorArea{0, 0, 1280, 1024, 1}};
  std::vector<std::string> log;
  std::optional<LogicalPoint> at;

  bool exists() override { return window; }
  shell::Status create() override {
    log.push_back("create");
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
  std::optional<std::vector<trelvik::ShapeRect>> shape;
  void set_shape(const std::vector<trelvik::ShapeRect>& rects) override { shape = rects; }
};

// Emissions with their payloads; an emission can be made to fail.
struct EmittingHost : FakeHost {
  std::mutex m;
  std::vector<std::pair<std::string, json>> emitted;
  std::string emit_error;
  shell::Status emit(std::string_view e, const json& payload) override {
    std::lock_guard lock(m);
    if (!emit_error.empty()) return shell::err(emit_error);
    emitted.emplace_back(std::string(e), payload);
    return shell::ok_status();
  }
};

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
  EXPECT_EQ(w.log.back(), "move 2630,10");
  w.main.reset();
  trelvik::position_toast(w);
  EXPECT_EQ(w.log.back(), "move 390,10");
  w.primary.reset();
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
  EXPECT_EQ(trelvik::take_toasts(state), std::vector<json>{json({{"id", "a"}})});
}

TEST(ShowToast, AnExistingWindowIsPlacedAgainAndNudged) {
  EmittingHost host;
  FakeToastWindows w;
  w.window = true;
  trelvik::AppState state;
  for (json v : {json{{"id", "a"}}, json(nullptr), json{{"id", "c"}}})
    ASSERT_TRUE(trelvik::show_toast(host, w, state, v));
  EXPECT_EQ(w.log, (std::vector<std::string>{"move 710,10", "move 710,10", "move 710,10"}));
  ASSERT_EQ(host.emitted.size(), 3u);
  EXPECT_EQ(host.emitted[0], (std::pair<std::string, json>{"trelvik://toast", nullptr}));
  EXPECT_EQ(trelvik::take_toasts(state), (std::vector<json>{json{{"id", "a"}}, nullptr, json{{"id", "c"}}}));
  EXPECT_TRUE(trelvik::take_toasts(state).empty());
}

TEST(ShowToast, AFailedNudgeIsNoErrorTheValueWaitsForThePull) {
  EmittingHost host;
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
  std::thread main{[this] {
    std::unique_lock lock(qm);
    for (;;) {
      cv.wait(lock, [&] { return done || !queue.empty(); });
      if (queue.empty()) return;
      auto fn = std::move(queue.front());
      queue.pop_front();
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
      std::lock_guard lock(qm);
      done = true;
    }
    cv.notify_one();
    main.join();
  }
};

// Creation takes a while, so unguarded calls would both find no window.
struct SlowToastWindows : FakeToastWindows {
  int builds = 0;
  shell::Status create() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++builds;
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
  for (auto& t : calls) t.join();
  EXPECT_EQ(w.builds, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(host.emitted.size(), 3u);  // every call after the build nudges the new page
  EXPECT_EQ(trelvik::take_toasts(state).size(), 4u);
}

TEST(ToastVisible, ShowsWithoutFocusHidesAndLeavesAMissingWindowAlone) {
  FakeToastWindows w;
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
  auto ok = trelvik::read_shape_boxes(json::array({box, with("x", -6.5)}));
  ASSERT_TRUE(ok) << ok.error();
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[1].x, -6.5);
  EXPECT_EQ((*ok)[0].radius, 22);
}

// Pixels of the rectangles, each counted once.
std::set<std::pair<int, int>> pixels(const std::vector<trelvik::ShapeRect>& rects) {
  std::set<std::pair<int, int>> out;
  for (const auto& r : rects)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) out.insert({x, y});
  return out;
}

TEST(ToastShape, CutsRoundedCornersRowByRowAndKeepsTheStraightPartsWhole) {
  // A square box is one rectangle.
  EXPECT_EQ(trelvik::shape_rects({{10, 10, 480, 66, 0}}), (std::vector<trelvik::ShapeRect>{{10, 10, 480, 66}}));
  // A circle of radius 12 (the close button): in are the pixels whose centres
  // lie inside it, within rounding.
  auto circle = pixels(trelvik::shape_rects({{-6, -6, 24, 24, 12}}));
  for (int y = -6; y < 18; ++y)
    for (int x = -6; x < 18; ++x) {
      double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6);
      if (d < 11.5) { EXPECT_TRUE(circle.count({x, y})) << x << "," << y; }
      if (d > 12.5) { EXPECT_FALSE(circle.count({x, y})) << x << "," << y; }
    }
  // A pill: the middle rows whole in one rectangle, the four corners cut alike.
  auto rects = trelvik::shape_rects({{10, 10, 480, 66, 22}});
  EXPECT_EQ(std::count(rects.begin(), rects.end(), trelvik::ShapeRect{10, 32, 480, 22}), 1);
  auto pill = pixels(rects);
  for (int y = 10; y < 76; ++y)
    for (int x = 10; x < 490; ++x) {
      bool in = pill.count({x, y});
      EXPECT_EQ(in, pill.count({499 - x, y}) == 1) << x << "," << y;
      EXPECT_EQ(in, pill.count({x, 85 - y}) == 1) << x << "," << y;
    }
  EXPECT_FALSE(pill.count({10, 10}));
  EXPECT_TRUE(pill.count({32, 10}) && pill.count({10, 32}));
  // Nothing for an empty box.
  EXPECT_TRUE(trelvik::shape_rects({{5, 5, 0, 30, 4}}).empty());
}

TEST(ToastShape, AppliesToAnExistingWindowOnly) {
  FakeToastWindows w;
  json boxes = json::array({{{"x", 10}, {"y", 10}, {"width", 480}, {"height", 66}, {"radius", 0}}});
  ASSERT_TRUE(trelvik::toast_shape(w, boxes));
  EXPECT_FALSE(w.shape);
  w.window = true;
  auto r = trelvik::toast_shape(w, boxes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), nullptr);
  EXPECT_EQ(w.shape, (std::vector<trelvik::ShapeRect>{{10, 10, 480, 66}}));
  EXPECT_FALSE(trelvik::toast_shape(w, json::object()));
  EXPECT_EQ(w.shape->size(), 1u);  // a refused shape leaves the last one
}

}  // namespace
