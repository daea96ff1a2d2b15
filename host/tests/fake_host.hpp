// A recording stand-in for the shell: windows are plain flags, tasks queue
// until the test runs them, and every operation is logged in order.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "lib/host_api.hpp"

// The flags are independent: only the host operations below change them, and none is worked out
// from another.
struct FakeWindow {
  bool visible = false, minimized = false, focused = false;
  std::string title;
};

// Window operations write their log line first and then change the flag if the window exists, so a
// call for an unknown window is still recorded but has no other effect.
class FakeHost : public trelvik::HostApi {
 public:
  std::vector<std::string> argv{"/usr/bin/trelvik"};
  std::deque<std::function<void()>> tasks;
  // `std::less<>` lets `find` and `count` take a `string_view` without building a string first.
  std::map<std::string, FakeWindow, std::less<>> windows;
  std::vector<std::string> log;
  // Stays -1 until `exit` is called, so an exit with code 0 can be told from none.
  int exit_code = -1;
  int restarts = 0;
  bool hold_flush = false;
  std::function<void()> held_flush;               // what runs once the held pages answer
  std::vector<std::shared_ptr<void>> held_calls;  // kept by a restart, as until the process ends
  // Makes the three state queries answer as if the window were missing, while `has_window` still
  // finds it.
  bool fail_queries = false;
  bool failing_shows = false;                   // a show without focus leaves the window hidden
  std::string failing_create;                   // when set, create_window fails with this text
  std::optional<trelvik::MonitorArea> monitor;  // every window's monitor

  const std::vector<std::string>& args() const override { return argv; }
  // Only the event's name reaches the log; the payload is dropped.
  shell::Status emit(std::string_view e, const nlohmann::json&) override {
    log.push_back("emit " + std::string(e));
    return shell::ok_status();
  }
  // Runs at once, so the work is finished when the call returns; `spawn_task` only queues it.
  void run_on_main(std::function<void()> fn) override { fn(); }
  void spawn_task(std::function<void()> fn) override { tasks.push_back(std::move(fn)); }

  bool has_window(std::string_view l) override { return windows.count(l) > 0; }
  // The member pointer picks the flag to read. An empty result means the state could not be found
  // out, which is different from false.
  std::optional<bool> query(std::string_view l, bool FakeWindow::*field) {
    auto it = windows.find(l);
    if (it == windows.end() || fail_queries) return std::nullopt;
    return it->second.*field;
  }
  std::optional<bool> is_visible(std::string_view l) override { return query(l, &FakeWindow::visible); }
  std::optional<bool> is_minimized(std::string_view l) override { return query(l, &FakeWindow::minimized); }
  std::optional<bool> is_focused(std::string_view l) override { return query(l, &FakeWindow::focused); }
  void op(std::string_view name, std::string_view l) { log.push_back(std::string(name) + " " + std::string(l)); }
  // The attempt is logged before anything can fail. A forced failure comes ahead of the check for
  // a duplicate label, and neither failure touches the windows already there.
  shell::Status create_window(const shell::WindowOptions& options) override {
    op("create", options.label);
    if (!failing_create.empty()) return shell::err(failing_create);
    if (has_window(options.label)) return shell::err("a window with the label `" + options.label + "` already exists");
    windows[options.label] = FakeWindow{options.visible, false, false, options.title};
    return shell::ok_status();
  }
  void show(std::string_view l) override {
    op("show", l);
    if (auto it = windows.find(l); it != windows.end()) it->second.visible = true;
  }
  // With `failing_shows` set the call is still logged, so a test can see that it was made although
  // the window stayed hidden.
  void show_without_focus(std::string_view l) override {
    op("show_without_focus", l);
    if (auto it = windows.find(l); it != windows.end() && !failing_shows) it->second.visible = true;
  }
  // Empty for an unknown window, and also for a known one while the test has set no `monitor`.
  std::optional<trelvik::MonitorArea> current_monitor(std::string_view l) override {
    return has_window(l) ? monitor : std::nullopt;
  }
  void set_position(std::string_view l, int x, int y) override {
    op("move", l);
    // Adds to the line `op` has just pushed, giving for example "move widget 10,20"; the position
    // is kept nowhere else.
    log.back() += " " + std::to_string(x) + "," + std::to_string(y);
  }
  void hide(std::string_view l) override {
    op("hide", l);
    // A hidden window loses the focus as well; its `minimized` flag stays as it was.
    if (auto it = windows.find(l); it != windows.end()) it->second.visible = it->second.focused = false;
  }
  void minimize(std::string_view l) override {
    op("minimize", l);
    if (auto it = windows.find(l); it != windows.end()) it->second.minimized = true;
  }
  void unminimize(std::string_view l) override {
    op("unminimize", l);
    if (auto it = windows.find(l); it != windows.end()) it->second.minimized = false;
  }
  void set_title(std::string_view l, const std::string& title) override {
    op("set_title", l);
    if (auto it = windows.find(l); it != windows.end()) it->second.title = title;
  }
  void set_focus(std::string_view l) override {
    op("set_focus", l);
    if (auto it = windows.find(l); it != windows.end()) it->second.focused = true;
  }
  shell::Status save_window_state() override {
    log.push_back("save_window_state");
    return shell::ok_status();
  }
  // Returns to the caller, unlike the end of a real process, so code after the call still runs in
  // a test.
  void exit(int code) override {
    log.push_back("exit " + std::to_string(code));
    exit_code = code;
  }
  // The pages answer at once unless a test holds their answer back.
  void flush_pages(std::function<void()> then) override {
    log.push_back("flush_pages");
    // A held continuation waits until the test calls `held_flush`; a second held flush replaces
    // the first.
    if (hold_flush) held_flush = std::move(then);
    else then();
  }
  void page_flushed(std::string_view l) override { op("page_flushed", l); }
  // Counted in `restarts` and not logged. Keeping the pointer stops the call from being released
  // when the dispatch ends.
  void restart(std::shared_ptr<void> unanswered) override {
    ++restarts;
    held_calls.push_back(std::move(unanswered));
  }
  // Only logged: no window is created, shown or hidden.
  void toggle_widget() override { log.push_back("toggle_widget"); }
};
