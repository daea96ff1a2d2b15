// A reminder as a notification with buttons, and where its answers go.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "lib/notify_actions.hpp"

using nlohmann::json;
using notification::NotificationClient;

namespace {

// Checks what trelvik::notify_actions sends for a reminder and what each answer does to the host.
// A test passes sent.sender() in place of the real client; it keeps the message and the button
// handler and answers at once, so no bus or waiting is involved. Calling a kept handler plays the
// user's press, and its effect shows in `emitted` for events or in the host's log for window
// calls.
struct RecordingHost : FakeHost {
  std::vector<std::pair<std::string, json>> emitted;
  shell::Status emit(std::string_view e, const json& payload) override {
    emitted.emplace_back(std::string(e), payload);
    return shell::ok_status();
  }
};

// Stands in for the notification client: keeps what was sent and the button handler.
struct Sent {
  std::vector<notification::Message> messages;
  std::vector<NotificationClient::OnAction> handlers;
  // Handed to each `done`; a test puts an error here before sending to play a server that refuses.
  shell::Result<std::uint32_t> reply = std::uint32_t{7};
  // The returned function points back to this object, which must outlive it. It calls `done`
  // before returning, so a test can read the answer right after notify_actions.
  trelvik::SendWithActions sender() {
    return [this](const notification::Message& m, NotificationClient::OnAction a, NotificationClient::OnClosed,
                  NotificationClient::Done done) {
      messages.push_back(m);
      handlers.push_back(std::move(a));
      done(reply);
    };
  }
};

const trelvik::ReminderNotification kLecture{"Лекция",       "Через 10 минут, в 10:00", "e1", "2026-03-02", "Пройдено",
                                             "Через 5 минут"};

TEST(NotifyActions, SendsTwoButtonsAndTheDefaultAction) {
  RecordingHost host;
  Sent sent;
  std::optional<shell::Result<json>> answer;
  trelvik::notify_actions(host, kLecture, sent.sender(), [&](shell::Result<json> r) { answer = std::move(r); });
  // First that the callback ran at all, then that it brought a success.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(answer->value(), nullptr);
  ASSERT_EQ(sent.messages.size(), 1u);
  const auto& m = sent.messages[0];
  EXPECT_EQ(m.title, "Лекция");
  EXPECT_EQ(m.body, "Через 10 минут, в 10:00");
  std::vector<std::pair<std::string, std::string>> actions;
  for (const auto& a : m.actions) actions.emplace_back(a.id, a.label);
  EXPECT_EQ(actions, (std::vector<std::pair<std::string, std::string>>{
                         {"done", "Пройдено"}, {"snooze", "Через 5 минут"}, {"default", ""}}));
}

TEST(NotifyActions, EachButtonReportsItsOwnOccurrenceAndTheBodyShowsTheMainWindow) {
  RecordingHost host;
  host.windows["main"] = FakeWindow{false, true, false};
  Sent sent;
  auto ignore = [](shell::Result<json>) {};
  trelvik::notify_actions(host, kLecture, sent.sender(), ignore);
  auto other = kLecture;
  other.event_id = "e2";
  other.date = "2026-03-03";
  trelvik::notify_actions(host, other, sent.sender(), ignore);
  // Pressed in reverse order of sending, so a handler that reported the latest reminder instead of
  // its own would name e2 twice.
  sent.handlers[1]("snooze");
  sent.handlers[0]("done");
  EXPECT_EQ(
      host.emitted,
      (std::vector<std::pair<std::string, json>>{
          {"trelvik://notification-action", json{{"action", "snooze"}, {"eventId", "e2"}, {"date", "2026-03-03"}}},
          {"trelvik://notification-action", json{{"action", "done"}, {"eventId", "e1"}, {"date", "2026-03-02"}}}}));
  sent.handlers[0]("default");
  // Still the two events from before: the default action emits nothing and only brings the window
  // forward.
  EXPECT_EQ(host.emitted.size(), 2u);
  EXPECT_EQ(host.log, (std::vector<std::string>{"unminimize main", "show main", "set_focus main"}));
}

TEST(NotifyActions, AServerWithoutButtonsFailsTheCommand) {
  RecordingHost host;
  Sent sent;
  sent.reply = shell::err("the notification server does not show buttons");
  std::optional<shell::Result<json>> answer;
  trelvik::notify_actions(host, kLecture, sent.sender(), [&](shell::Result<json> r) { answer = std::move(r); });
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->error(), "the notification server does not show buttons");
}

}  // namespace
