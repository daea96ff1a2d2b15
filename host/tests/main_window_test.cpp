/*
 * Runs the main window's rules against a fake host that keeps window states in a map and writes
 * each operation to a log. Most tests set up a window and an AppState, call one function and
 * compare the log, so the order of operations is checked as well as the outcome. The tests go from
 * showing, hiding and closing the window, through the tray coming and going, to quitting and the
 * tray's menu.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_host.hpp"
#include "lib/main_window.hpp"

using trelvik::MainWindowEvent;

namespace {

// A FakeWindow is filled in the order visible, minimized, focused, so this one is hidden and
// minimised. Focus comes last, once the window is restored and on screen.
TEST(MainWindow, ShowMainUnminimisesShowsAndFocusesInOrder) {
  FakeHost host;
  host.windows["main"] = {false, true, false};
  trelvik::show_main(host);
  EXPECT_EQ(host.log, (std::vector<std::string>{"unminimize main", "show main", "set_focus main"}));
}

TEST(MainWindow, EveryOperationIsANoOpWithoutTheWindow) {
  FakeHost host;
  trelvik::AppState state;
  trelvik::show_main(host);
  trelvik::toggle_main(host);
  trelvik::delayed_show_main(host, state, 0);
  EXPECT_TRUE(host.log.empty());
}

// Hiding needs all three answers to be right: visible, focused and not minimised. Anything else, a
// failed query included, ends with the window in front, so a click on a window the user can't see
// never hides it.
TEST(MainWindow, ToggleHidesOnlyAVisibleFocusedUnminimisedWindow) {
  struct Case {
    FakeWindow before;
    bool fail_queries;
    bool hidden_after;
  } cases[] = {
      {{true, false, true}, false, true},     // in front with focus: hide
      {{true, false, false}, false, false},   // behind other windows: bring to front
      {{true, true, true}, false, false},     // minimised: restore
      {{false, false, false}, false, false},  // hidden: show
      {{true, false, true}, true, false},     // a failing query shows
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.windows["main"] = c.before;
    host.fail_queries = c.fail_queries;
    trelvik::toggle_main(host);
    const FakeWindow& w = host.windows["main"];
    EXPECT_EQ(!w.visible, c.hidden_after);
    if (!c.hidden_after) {
      EXPECT_TRUE(w.focused);
      EXPECT_FALSE(w.minimized);
    }
  }
}

TEST(MainWindow, ToggleTwiceHidesAndShowsAgainWithFocus) {
  FakeHost host;
  host.windows["main"] = {true, false, true};
  trelvik::toggle_main(host);
  EXPECT_FALSE(host.windows["main"].visible);
  trelvik::toggle_main(host);
  EXPECT_TRUE(host.windows["main"].visible);
  EXPECT_TRUE(host.windows["main"].focused);
}

// The fallback acts only if the window is still hidden and has not had focus since the start. A
// window that had focus and is hidden now was put away on purpose and stays so.
TEST(MainWindow, DelayedShowOnlyWhenStillHiddenAndNeverFocused) {
  struct Case {
    bool visible, ever_focused, shown;
  } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    FakeHost host;
    trelvik::AppState state;
    host.windows["main"] = {c.visible, false, false};
    state.main_focused = c.ever_focused;
    trelvik::delayed_show_main(host, state, 0);
    // Counts the one call that shows without taking focus, so the user's typing elsewhere is not
    // interrupted.
    bool showed = std::count(host.log.begin(), host.log.end(), "show_without_focus main") == 1;
    EXPECT_EQ(showed, c.shown);
    // Neither raised, unminimised nor focused by the fallback.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "show main"), 0);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "set_focus main"), 0);
  }
}

// The flag feeds the delayed show, so focus on another window must not set it. Focus events get a
// null pointer for the prevent flag, so their handling must not write through it.
TEST(MainWindow, FocusSetsTheFlagOnlyForMain) {
  FakeHost host;
  trelvik::AppState state;
  trelvik::on_main_window_event(host, state, "widget", MainWindowEvent::FocusGained, nullptr);
  EXPECT_FALSE(state.main_focused);
  trelvik::on_main_window_event(host, state, "main", MainWindowEvent::FocusLost, nullptr);
  EXPECT_FALSE(state.main_focused);
  trelvik::on_main_window_event(host, state, "main", MainWindowEvent::FocusGained, nullptr);
  EXPECT_TRUE(state.main_focused);
}

// Going to the tray needs both the setting and a tray that shows the icon. Either way the window
// state is saved while the window is still there, before the hide or the exit.
TEST(MainWindow, CloseGoesToTheTrayOnlyWhileATrayHostShowsTheIcon) {
  struct Case {
    bool close_to_tray, tray_shown;
    std::vector<std::string> log;
    int exit_code;
  } cases[] = {
      {true, true, {"save_window_state", "hide main"}, -1},
      // Nothing would show a hidden window again, nor quit: the close quits.
      {true, false, {"flush_pages", "save_window_state", "exit 0"}, 0},
      {false, true, {"flush_pages", "save_window_state", "exit 0"}, 0},
      {false, false, {"flush_pages", "save_window_state", "exit 0"}, 0},
  };
  for (const Case& c : cases) {
    FakeHost host;
    trelvik::AppState state;
    host.windows["main"] = {true, false, true};
    state.close_to_tray = c.close_to_tray;
    state.tray_shown = c.tray_shown;
    bool prevent = false;
    trelvik::on_main_window_event(host, state, "main", MainWindowEvent::CloseRequested, &prevent);
    EXPECT_TRUE(prevent);  // quitting too: the exit, not the close, ends the window
    EXPECT_EQ(host.log, c.log) << c.close_to_tray << c.tray_shown;
    EXPECT_EQ(host.exit_code, c.exit_code);
    EXPECT_EQ(state.quitting, c.exit_code == 0);
  }
  {
    // Once quitting, the close goes through and starts nothing, or the app's own exit would be
    // held up by its window.
    FakeHost host;
    trelvik::AppState state;
    state.quitting = true;
    bool prevent = false;
    trelvik::on_main_window_event(host, state, "main", MainWindowEvent::CloseRequested, &prevent);
    EXPECT_FALSE(prevent);
    EXPECT_TRUE(host.log.empty());
  }
  {
    // Other windows close as usual, whatever the tray setting is.
    FakeHost host;
    trelvik::AppState state;
    bool prevent = false;
    trelvik::on_main_window_event(host, state, "toast", MainWindowEvent::CloseRequested, &prevent);
    EXPECT_FALSE(prevent);
  }
}

// The page is told of each change first. The window comes back only when the tray goes while it is
// hidden; a visible one is left alone, without being raised or given focus.
TEST(MainWindow, ATrayThatGoesBringsBackAWindowHiddenInIt) {
  struct Case {
    bool shown, visible;
    std::vector<std::string> log;
  } cases[] = {
      {false, false, {"emit trelvik://tray-shown", "unminimize main", "show main", "set_focus main"}},
      {false, true, {"emit trelvik://tray-shown"}},
      {true, false, {"emit trelvik://tray-shown"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.windows["main"] = {c.visible, false, false};
    trelvik::AppState state;
    // Starts from the opposite state, so that each call is a real change.
    state.tray_shown = !c.shown;
    trelvik::on_tray_shown(host, state, c.shown);
    EXPECT_EQ(state.tray_shown, c.shown);
    EXPECT_EQ(host.log, c.log) << c.shown << c.visible;
  }
}

// Minimising comes before showing, so the window turns up in the task list without opening over
// the user's work. It stays as it is if the tray can bring it back, if it is already open or if
// the app is quitting.
TEST(MainWindow, AHiddenStartWithoutATrayShowsTheWindowMinimisedOnly) {
  struct Case {
    bool tray_shown, visible, quitting;
    std::vector<std::string> log;
  } cases[] = {
      {false, false, false, {"minimize main", "show_without_focus main"}},
      {true, false, false, {}},  // the tray holds it
      {false, true, false, {}},  // opened meanwhile
      {false, false, true, {}},  // on its way out
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.windows["main"] = {c.visible, false, false};
    trelvik::AppState state;
    state.tray_shown = c.tray_shown;
    state.quitting = c.quitting;
    trelvik::show_minimised_without_tray(host, state);
    EXPECT_EQ(host.log, c.log) << c.tray_shown << c.visible << c.quitting;
  }
}

// An exit request without a code is held back while the app is meant to live on in the tray. One
// with a code passes, and 0 is a code like any other, not the lack of one. Once quit_app has set
// quitting, the request without a code passes too.
TEST(RunEvents, ExitWithoutCodeIsPreventedUntilQuitting) {
  trelvik::AppState state;
  EXPECT_TRUE(trelvik::exit_request_prevented(state, std::nullopt));
  EXPECT_FALSE(trelvik::exit_request_prevented(state, 0));
  EXPECT_FALSE(trelvik::exit_request_prevented(state, 3));
  FakeHost host;
  trelvik::quit_app(host, state);
  EXPECT_EQ(host.log, (std::vector<std::string>{"flush_pages", "save_window_state", "exit 0"}));
  EXPECT_FALSE(trelvik::exit_request_prevented(state, std::nullopt));
}

TEST(RunEvents, AQuitEndsOnlyOnceThePagesHaveWritten) {
  trelvik::AppState state;
  FakeHost host;
  // The fake keeps the callback instead of running it, as if the pages were still writing;
  // held_flush() further down finishes the wait.
  host.hold_flush = true;
  trelvik::quit_app(host, state);
  // Quitting already: a second close or signal starts nothing.
  EXPECT_TRUE(state.quitting);
  // Neither the saving of the state nor the exit may run yet, or the process could end before the
  // pages have written.
  EXPECT_EQ(host.log, (std::vector<std::string>{"flush_pages"}));
  EXPECT_EQ(host.exit_code, -1);
  host.held_flush();
  EXPECT_EQ(host.log, (std::vector<std::string>{"flush_pages", "save_window_state", "exit 0"}));
  EXPECT_EQ(host.exit_code, 0);
}

}  // namespace

#include "lib/tray_host.hpp"

namespace {

// Ids are matched exactly, so "Quit" with a capital and an empty id do nothing.
TEST(TrayMenu, ItemsOpenToggleTheWidgetOrQuit) {
  struct Case {
    const char* id;
    std::vector<std::string> log;
  } cases[] = {
      {"open", {"unminimize main", "show main", "set_focus main"}},
      {"widget", {"toggle_widget"}},
      {"quit", {"flush_pages", "save_window_state", "exit 0"}},
      {"Quit", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.windows["main"] = {};
    trelvik::AppState state;
    trelvik::on_tray_menu_event(host, state, c.id);
    EXPECT_EQ(host.log, c.log) << c.id;
  }
}

TEST(TrayMenu, QuitQuitsEvenWithCloseToTrayOn) {
  FakeHost host;
  trelvik::AppState state;
  // The setting is on by default, and the test means something only while that holds.
  ASSERT_TRUE(state.close_to_tray);
  trelvik::on_tray_menu_event(host, state, "quit");
  EXPECT_TRUE(state.quitting);
  EXPECT_EQ(host.exit_code, 0);
}

// The window starts visible and focused, the one state in which toggle_main would hide it, so a
// click wired to the toggle would fail here.
TEST(TrayMenu, LeftClickShowsWithoutToggling) {
  FakeHost host;
  host.windows["main"] = {true, false, true};
  trelvik::on_tray_icon_activated(host);
  EXPECT_TRUE(host.windows["main"].visible);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "hide main"), 0);
}

}  // namespace
