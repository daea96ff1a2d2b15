#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/event_bus.hpp"
#include "shell/ipc_endpoint.hpp"

namespace {

std::vector<std::string> who(const std::vector<shell::EventBus::Listener>& ls) {
  std::vector<std::string> out;
  for (const auto& l : ls) out.push_back(l.label + "/" + std::to_string(l.id));
  return out;
}

// Two windows listen to the same event under the same handler numbers (each
// page counts its own): a step of one window must leave the other's alone.
TEST(EventBus, EachStepTouchesOnlyItsWindowsHandlers) {
  shell::EventBus bus;
  bus.listen({"main", "tick", 1});
  bus.listen({"main", "tick", 2});
  bus.listen({"widget", "tick", 1});
  bus.listen({"main", "other", 1});
  using V = std::vector<std::string>;
  EXPECT_EQ(who(bus.listeners_of("tick", std::nullopt)), (V{"main/1", "main/2", "widget/1"}));
  EXPECT_EQ(who(bus.listeners_of("tick", "widget")), (V{"widget/1"}));
  EXPECT_EQ(who(bus.listeners_of("tock", std::nullopt)), V{});

  bus.unlisten("main", "tick", 1);
  EXPECT_EQ(who(bus.listeners_of("tick", std::nullopt)), (V{"main/2", "widget/1"}));
  EXPECT_EQ(who(bus.listeners_of("other", std::nullopt)), (V{"main/1"}));

  bus.forget("main");
  EXPECT_EQ(who(bus.listeners_of("tick", std::nullopt)), (V{"widget/1"}));
  EXPECT_EQ(who(bus.listeners_of("other", std::nullopt)), V{});
}

// A new document in a window starts over: parts it began and its word that
// it takes the extension's path no longer hold; answer numbers never repeat.
TEST(IpcEndpoint, ANewDocumentStartsOver) {
  shell::IpcEndpoint ipc;
  ASSERT_TRUE(ipc.parts().add("main", 7, "abc"));
  ipc.take_pipe("main");
  ipc.take_pipe("widget");
  std::int64_t first = ipc.next_answer_id();
  ipc.forget("main");
  EXPECT_FALSE(ipc.takes_pipe("main"));
  EXPECT_TRUE(ipc.takes_pipe("widget"));
  EXPECT_FALSE(ipc.parts().take("main", 7, "def"));  // its first part is gone, not silently left out
  EXPECT_NE(ipc.next_answer_id(), first);
}

}  // namespace
