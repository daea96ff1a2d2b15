// The mini widget's window over the recording host: created hidden and
// placed, toggled, hidden by its page, prepared at start.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "lib/commands.hpp"
#include "lib/widget_window.hpp"

using namespace trelvik;
using nlohmann::json;

namespace {

// The expected x is the monitor's width divided by its scale, less 340, and y stays 48. The last
// case starts at x 1920 and still expects 1280 − 340 = 940, so the monitor's own origin is not
// added.
TEST(WidgetWindow, FirstPlaceIsTheRightEdgeOfTheMonitorLess340LogicalPixels) {
  const std::pair<MonitorArea, LogicalPoint> cases[] = {
      {{0, 0, 1920, 1080, 1.0}, {1580, 48}},
      {{0, 0, 2560, 1440, 1.5}, {1367, 48}},  // 2560 / 1.5 − 340 = 1366.67
      {{0, 0, 3840, 2160, 2.0}, {1580, 48}},
      {{0, 0, 1280, 1024, 0.0}, {940, 48}},     // a monitor without a scale counts as 1
      {{1920, 0, 1280, 1024, 1.0}, {940, 48}},  // elsewhere: the same desktop coordinates
  };
  for (const auto& [monitor, want] : cases) {
    // The comparison is exact, so 1366.67 has to come back rounded to 1367, not cut to 1366.
    LogicalPoint p = widget_first_position(monitor);
    EXPECT_EQ(p.x, want.x) << monitor.width << " at " << monitor.scale;
    EXPECT_EQ(p.y, want.y);
  }
}

// A toggle goes by whether the window exists and is visible, and records the user's wish in
// state.widget_wanted, which the page reads once it has loaded.
TEST(WidgetWindow, FirstToggleCreatesItHiddenAndWantedThenTogglesHideAndShowWithoutFocus) {
  FakeHost host;
  host.monitor = MonitorArea{0, 0, 2560, 1440, 1.5};
  AppState state;
  ASSERT_TRUE(toggle_widget_window(host, state).ok());
  EXPECT_TRUE(state.widget_wanted);
  ASSERT_TRUE(host.has_window("widget"));
  EXPECT_FALSE(*host.is_visible("widget")) << "its page shows it once loaded";
  // The order counts: the window is created, then placed, and no show is logged. 1367,48 comes
  // from the 1.5 scale monitor set above.
  EXPECT_EQ(host.log, (std::vector<std::string>{"create widget", "move widget 1367,48"}));

  // No page runs here, so the test sets the flag itself. Left hidden, the window would be shown by
  // the next toggle instead of hidden.
  host.windows["widget"].visible = true;  // the page asked widget_ready and showed itself
  host.log.clear();
  ASSERT_TRUE(toggle_widget_window(host, state).ok());
  EXPECT_FALSE(state.widget_wanted);
  ASSERT_TRUE(toggle_widget_window(host, state).ok());
  EXPECT_TRUE(state.widget_wanted);
  EXPECT_TRUE(*host.is_visible("widget"));
  // Neither a second create nor a second move: the same window is reused and stays where it was.
  EXPECT_EQ(host.log, (std::vector<std::string>{"hide widget", "show_without_focus widget"}));
}

TEST(WidgetWindow, WithoutAMonitorTheNewWindowStaysWhereTheShellPutIt) {
  FakeHost host;
  AppState state;
  ASSERT_TRUE(toggle_widget_window(host, state).ok());
  EXPECT_EQ(host.log, (std::vector<std::string>{"create widget"}));
}

// When the host cannot tell whether the window is visible, the toggle shows it rather than hides
// it, so the wish turns true.
TEST(WidgetWindow, AFailingVisibilityQueryShowsTheWindow) {
  FakeHost host;
  AppState state;
  host.windows["widget"] = FakeWindow{true};
  host.fail_queries = true;
  ASSERT_TRUE(toggle_widget_window(host, state).ok());
  EXPECT_TRUE(state.widget_wanted);
  EXPECT_EQ(host.log, (std::vector<std::string>{"show_without_focus widget"}));
}

// Both earlier wishes are tried: with false alone, a toggle that reset the wish to false on
// failure would pass, and with true alone, one that left it true would.
TEST(WidgetWindow, AShowThatDoesNotTakeLeavesTheWishAsItWas) {
  for (bool before : {false, true}) {
    FakeHost host;
    AppState state;
    state.widget_wanted = before;
    // The window exists beforehand, so the toggle goes straight to showing it and not through
    // creation.
    host.windows["widget"] = FakeWindow{};
    host.failing_shows = true;
    auto r = toggle_widget_window(host, state);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "the mini widget's window could not be shown");
    EXPECT_EQ(state.widget_wanted, before);
  }
}

// Unlike a failed show, a failed creation leaves the wish at true although it began as false. The
// host's own error text is passed on unchanged.
TEST(WidgetWindow, AFailedCreationIsAnsweredAndLeavesTheWish) {
  FakeHost host;
  AppState state;
  host.failing_create = "GTK could not build the window";
  auto r = toggle_widget_window(host, state);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "GTK could not build the window");
  EXPECT_TRUE(state.widget_wanted);
  EXPECT_FALSE(host.has_window("widget"));
}

TEST(WidgetWindow, CloseAndPrepare) {
  FakeHost host;
  AppState state;
  close_widget_window(host, state);  // no window: nothing to hide
  EXPECT_TRUE(host.log.empty());
  ASSERT_TRUE(prepare_widget_window(host, state).ok());
  ASSERT_TRUE(prepare_widget_window(host, state).ok());
  EXPECT_EQ(host.log, (std::vector<std::string>{"create widget"})) << "prepared once, then left alone";
  // Preparing only creates the window. The wish stays false, so a page that asks after loading is
  // told to stay hidden.
  EXPECT_FALSE(state.widget_wanted);
  EXPECT_FALSE(*host.is_visible("widget"));
  state.widget_wanted = true;
  host.windows["widget"].visible = true;
  close_widget_window(host, state);
  EXPECT_FALSE(state.widget_wanted);
  EXPECT_FALSE(*host.is_visible("widget"));
  EXPECT_TRUE(host.has_window("widget")) << "only hidden, so its page stays loaded";
}

TEST(WidgetWindow, TakesItsTitleInThePagesLanguageBeforeAndAfterItExists) {
  FakeHost host;
  AppState state;
  ASSERT_TRUE(prepare_widget_window(host, state).ok());
  EXPECT_EQ(host.windows["widget"].title, "Мини-виджет") << "the configured title until the page speaks";
  set_widget_title(host, state, "Mini widget");
  EXPECT_EQ(host.windows["widget"].title, "Mini widget");

  // A second host with the same AppState: the title has to be kept in the state, because this host
  // has no window to hold it until the toggle creates one.
  FakeHost later;
  set_widget_title(later, state, "Mini widget");
  EXPECT_TRUE(later.log.empty()) << "no window to retitle yet";
  ASSERT_TRUE(toggle_widget_window(later, state).ok());
  EXPECT_EQ(later.windows["widget"].title, "Mini widget");
}

struct Answer {
  bool answered = false, ok = false;
  json value;
};

// Sends one command as the widget's page would and returns its answer. The responder writes into
// the local answer by reference, so the queued tasks must be run before this returns.
Answer run(FakeHost& host, AppState& state, const char* name) {
  Answer a;
  shell::Invocation inv;
  inv.command = name;
  inv.payload = shell::Payload::of(json::object());
  inv.window_label = "widget";
  inv.responder = std::make_shared<shell::Responder>([&a](bool ok, json v) {
    a.answered = true;
    a.ok = ok;
    a.value = std::move(v);
  });
  EXPECT_TRUE(dispatch_command({host, state}, inv));
  // Each task is moved out and removed before it runs, so a task may queue others without
  // disturbing the one running, and the loop runs those too.
  while (!host.tasks.empty()) {
    auto task = std::move(host.tasks.front());
    host.tasks.pop_front();
    task();
  }
  return a;
}

// The calls share one host and one state, so their order matters: widget_ready answers with the
// wish, which goes false, false after prepare, true after toggle, false after close.
TEST(WidgetCommands, TheCommandsAnswerAsThePageExpects) {
  FakeHost host;
  AppState state;
  EXPECT_EQ(run(host, state, "widget_ready").value, json(false));
  Answer prepared = run(host, state, "prepare_widget");
  EXPECT_TRUE(prepared.ok);
  EXPECT_EQ(prepared.value, json(nullptr));
  EXPECT_EQ(run(host, state, "widget_ready").value, json(false)) << "prepared, not wanted";
  EXPECT_EQ(run(host, state, "toggle_widget").value, json(nullptr));
  EXPECT_EQ(run(host, state, "widget_ready").value, json(true));
  EXPECT_EQ(run(host, state, "close_widget").value, json(nullptr));
  EXPECT_EQ(run(host, state, "widget_ready").value, json(false));

  // Closing only hid the window, so this toggle tries to show it again. The failure reaches the
  // page as a plain string with ok false.
  host.failing_shows = true;
  Answer failed = run(host, state, "toggle_widget");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, json("the mini widget's window could not be shown"));
}

}  // namespace
