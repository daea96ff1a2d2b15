/*
 * Registers four small components with a ComponentList and checks the order it walks them in, both
 * ways, and what it does with a name that is taken.
 */
#include <gtest/gtest.h>

#include "shell/component_list.hpp"

namespace {

// name() returns a view into name_, so the view is good only as long as the component lives.
struct Named : shell::Component {
  explicit Named(std::string n) : name_(std::move(n)) {}
  std::string_view name() const override { return name_; }
  void handle(shell::Invocation) override {}
  std::string name_;
};

TEST(ComponentList, KeepsRegistrationOrderEndsInReverseAndRefusesATakenName) {
  shell::ComponentList list;
  // Names out of alphabetical order, as the program registers them.
  for (const char* n : {"single-instance", "window-state", "sql", "autostart"})
    ASSERT_TRUE(list.add(std::make_unique<Named>(n)).ok());
  auto second = std::make_unique<Named>("sql");
  // Kept only to compare addresses: once add has taken the pointer and refused it, the component
  // may be gone.
  Named* refused = second.get();
  auto added = list.add(std::move(second));
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error(), "a component named `sql` is already registered");
  EXPECT_NE(list.find("sql"), refused) << "the first one stays";

  std::vector<std::string> order, ends;
  list.each([&](shell::Component& c) { order.emplace_back(c.name()); });
  list.each_in_reverse([&](shell::Component& c) { ends.emplace_back(c.name()); });
  EXPECT_EQ(order, (std::vector<std::string>{"single-instance", "window-state", "sql", "autostart"}));
  // The window state is saved before the single-instance claim is let go.
  EXPECT_EQ(ends, (std::vector<std::string>{"autostart", "sql", "window-state", "single-instance"}));
  EXPECT_EQ(list.find("nothing"), nullptr);
}

}  // namespace
