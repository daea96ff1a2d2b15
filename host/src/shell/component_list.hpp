// The host components in their registration order, which is the order they
// start in; they are told of the end in the reverse order, so a component
// registered early (the single-instance claim) outlives those after it (the
// window state it would hand to a next instance).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "shell/component.hpp"
#include "shell/result.hpp"

namespace shell {

class ComponentList {
 public:
  // Refuses a second component of a name already taken.
  Status add(std::unique_ptr<Component> component);
  Component* find(std::string_view name) const;
  template <class F>
  void each(F&& fn) const {
    for (const auto& c : items_) fn(*c);
  }
  template <class F>
  void each_in_reverse(F&& fn) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) fn(**it);
  }

 private:
  std::vector<std::unique_ptr<Component>> items_;
};

}  // namespace shell
