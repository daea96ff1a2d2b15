/*
 * Drives the command table through `dispatch_command` with a fake host and a fresh application
 * state, and checks who answers, when and with what. `call` builds an invocation whose responder
 * writes into an `Answer`, which the test reads afterwards. Ordinary commands have answered by the
 * time the dispatch returns, except for a restart; task commands only queue work in `host.tasks`,
 * and the test has to run it to get the answer. The return value of the dispatch says whether the
 * name was known, not whether the command succeeded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "fake_host.hpp"
#include "lib/commands.hpp"
#include "sql_test_support.hpp"

using nlohmann::json;

namespace {

// `answered` is kept apart from `ok` and `value` because a call without an answer would otherwise
// look like a rejection with null.
struct Answer {
  bool answered = false;
  bool ok = false;
  json value;
};

shell::Invocation call(std::string name, json args, Answer& a) {
  shell::Invocation inv;
  inv.command = std::move(name);
  inv.payload = shell::Payload::of(std::move(args));
  inv.window_label = "main";
  // The callback holds `a` by reference, so a test that queues a task has to run it while its
  // `Answer` is still in scope.
  inv.responder = std::make_shared<shell::Responder>([&a](bool ok, json v) {
    a.answered = true;
    a.ok = ok;
    a.value = std::move(v);
  });
  return inv;
}

// The count and the list are both exact: a new command changes the 24, and one that runs as a task
// also has to appear in the list, at its place in the table's order.
TEST(Dispatch, TheTableHasTheTwentyFourCommandsWithTheirThreads) {
  const auto& t = trelvik::command_table();
  ASSERT_EQ(t.size(), 24u);
  std::vector<std::string_view> tasks;
  for (const auto& d : t)
    if (d.task) tasks.push_back(d.name);
  EXPECT_EQ(tasks, (std::vector<std::string_view>{"show_toast", "toggle_widget", "close_widget", "prepare_widget"}));
}

// A table of one throwing command is passed in place of the real one, once run directly and once
// as a task. In both cases the exception has to end as a rejection carrying its text, not escape
// from the dispatch or from the task.
TEST(Dispatch, AnExceptionRejectsOnlyThatCallOnEitherThread) {
  for (bool task : {false, true}) {
    std::vector<trelvik::CommandDef> table{
        {"boom", task, {}, [](trelvik::CommandContext&, const trelvik::ArgValues&) -> shell::Result<json> {
           // An object that is never closed makes the JSON library throw an error whose text
           // contains "parse error", which is looked for below.
           return json::parse("{");  // throws
         }}};
    FakeHost host;
    trelvik::AppState state;
    Answer a;
    auto inv = call("boom", json::object(), a);
    ASSERT_TRUE(trelvik::dispatch_command(table, {host, state}, inv));
    // Nothing is queued when `task` is false, so the loop is skipped. The function is moved out
    // before `pop_front` destroys its slot, and it runs after that, so it could queue more work
    // without harm.
    while (!host.tasks.empty()) {
      auto t = std::move(host.tasks.front());
      host.tasks.pop_front();
      t();
    }
    ASSERT_TRUE(a.answered) << task;
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.value.get<std::string>().find("parse error"), std::string::npos) << a.value;
  }
}

// Names are compared exactly: another letter case, a trailing space, an empty name and a mere
// beginning of a name all fail. False together with no answer leaves the call open for the caller
// to deal with.
TEST(Dispatch, UnknownNamesAreNotHandledAndNotAnswered) {
  FakeHost host;
  trelvik::AppState state;
  for (const char* name : {"Launched_hidden", "launched_hidden ", "", "plugin:sql|load", "launched"}) {
    Answer a;
    auto inv = call(name, json::object(), a);
    EXPECT_FALSE(trelvik::dispatch_command({host, state}, inv)) << name;
    EXPECT_FALSE(a.answered) << name;
  }
}

// An argument counts only when it equals `--hidden` as a whole, at any position; a value after it,
// a single dash or a capital letter makes it something else.
TEST(Dispatch, LaunchFlagIsAnExactArgument) {
  struct Case {
    std::vector<std::string> argv;
    bool hidden;
  } cases[] = {
      {{"/usr/bin/trelvik"}, false},
      {{"/usr/bin/trelvik", "--hidden"}, true},
      {{"/usr/bin/trelvik", "--hidden=1"}, false},
      {{"/usr/bin/trelvik", "-hidden"}, false},
      {{"/usr/bin/trelvik", "--Hidden"}, false},
      {{"--hidden"}, true},  // the program path counts too
      {{"/usr/bin/trelvik", "x", "--hidden"}, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.argv = c.argv;
    trelvik::AppState state;
    Answer a;
    auto inv = call("launched_hidden", json::object(), a);
    ASSERT_TRUE(trelvik::dispatch_command({host, state}, inv));
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.value, c.hidden) << c.argv.back();
  }
}

// The window is taken from the invocation's label, since the arguments are empty; that is why the
// label is changed from the "main" that `call` sets.
TEST(Dispatch, APageSaysItHasWrittenForItsOwnWindow) {
  FakeHost host;
  trelvik::AppState state;
  Answer a;
  auto inv = call("flushed", json::object(), a);
  inv.window_label = "widget";
  ASSERT_TRUE(trelvik::dispatch_command({host, state}, inv));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(host.log, (std::vector<std::string>{"page_flushed widget"}));
}

TEST(Dispatch, RestartIsNeverAnswered) {
  // The restart starts once the pages have written and ends this process: an
  // answer before that would tell the page it had failed.
  FakeHost host;
  trelvik::AppState state;
  Answer a;
  auto inv = call("restart", json::object(), a);
  ASSERT_TRUE(trelvik::dispatch_command({host, state}, inv));
  EXPECT_EQ(host.restarts, 1);
  EXPECT_FALSE(a.answered);
  // Kept until the process ends: a call given up would reach the page as a rejection.
  ASSERT_EQ(host.held_calls.size(), 1u);
  EXPECT_NE(host.held_calls[0], nullptr);
}

// `close_to_tray` starts as true, so finding it still true after the refused call shows that the
// body did not run. The second call shows that an unknown extra key is no error.
TEST(Dispatch, ArgumentErrorsStopTheBody) {
  FakeHost host;
  trelvik::AppState state;
  Answer a;
  auto inv = call("set_close_to_tray", json{{"value", "false"}}, a);
  ASSERT_TRUE(trelvik::dispatch_command({host, state}, inv));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value,
            "invalid args `value` for command `set_close_to_tray`: invalid type: string \"false\", expected a boolean");
  EXPECT_TRUE(state.close_to_tray);  // untouched

  Answer b;
  auto inv2 = call("set_close_to_tray", json{{"value", false}, {"extra", 1}}, b);
  trelvik::dispatch_command({host, state}, inv2);
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.value, nullptr);
  EXPECT_FALSE(state.close_to_tray);
}

TEST(Dispatch, ArgumentsAreReadInTheTableOrder) {
  FakeHost host;
  trelvik::AppState state;
  Answer a;
  // Both keys are wrong; the first of the table's order is reported.
  auto inv = call("notify_actions", json{{"snoozeLabel", 1}}, a);
  trelvik::dispatch_command({host, state}, inv);
  EXPECT_EQ(a.value,
            "invalid args `title` for command `notify_actions`: command notify_actions missing required key title");
}

// Even a missing argument is reported only from the task: the dispatch returns true and leaves the
// answer open until the queued function has run.
TEST(Dispatch, TaskCommandsAnswerFromTheirTask) {
  FakeHost host;
  trelvik::AppState state;
  Answer a;
  auto inv = call("show_toast", json::object(), a);
  ASSERT_TRUE(trelvik::dispatch_command({host, state}, inv));
  EXPECT_FALSE(a.answered);  // handled at once, answered later
  ASSERT_EQ(host.tasks.size(), 1u);
  host.tasks.front()();
  EXPECT_TRUE(a.answered);
  EXPECT_EQ(a.value, "invalid args `toast` for command `show_toast`: command show_toast missing required key toast");
}

TEST(Dispatch, BackupCommandsWorkInTheDataFolder) {
  testing_support::TempDir home;
  const char* before = std::getenv("XDG_DATA_HOME");
  // The text is copied because `setenv` may make the pointer from `getenv` invalid; later `before`
  // is only compared with null.
  std::string saved = before ? before : "";
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  FakeHost host;
  trelvik::AppState state;
  // The answer can be returned straight away because none of the backup commands runs as a task.
  auto run = [&](const char* command, json args) {
    Answer a;
    auto inv = call(command, std::move(args), a);
    EXPECT_TRUE(trelvik::dispatch_command({host, state}, inv));
    return a;
  };
  // The steps build on each other: there is no backup yet, then one is written, and the listing
  // and the reading below find that same file.
  EXPECT_EQ(run("last_backup", json::object()).value, nullptr);
  Answer written = run("write_backup", json{{"date", "2026-10-27"}, {"content", "{}"}});
  ASSERT_TRUE(written.ok) << written.value;
  EXPECT_EQ(written.value, (home.path() / "ru.qorv.trelvik" / "backups" / "trelvik-2026-10-27.json").string());
  EXPECT_EQ(run("list_backups", json::object()).value, json::array({"trelvik-2026-10-27.json"}));
  EXPECT_EQ(run("read_backup", json{{"name", "trelvik-2026-10-27.json"}}).value, "{}");
  // A name that leads out of the backups folder is refused by its form, and the reason arrives as
  // the answer's value.
  EXPECT_EQ(run("read_backup", json{{"name", "../x.json"}}).value, "bad name");
  EXPECT_EQ(run("write_backup", json{{"date", "27.10"}, {"content", ""}}).value,
            "bad date: a backup's date is a calendar date written YYYY-MM-DD, or YYYY-MM-DD-HHMMSS for a safety copy");
  // A variable that was not set before is removed again, not left behind as an empty one.
  if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST(Dispatch, TakeToastsSwapsTheQueue) {
  FakeHost host;
  trelvik::AppState state;
  // The null entry has to come back in its place too: the queue is handed over whole and left
  // empty.
  state.toast_queue = {json{{"id", 1}}, nullptr};
  Answer a;
  auto inv = call("take_toasts", json::object(), a);
  trelvik::dispatch_command({host, state}, inv);
  EXPECT_EQ(a.value, json::array({json{{"id", 1}}, nullptr}));
  EXPECT_TRUE(state.toast_queue.empty());
}

}  // namespace
