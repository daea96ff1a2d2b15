/*
 * Holds the components in one vector and owns them; add refuses a taken name through find, which
 * lends out a pointer or gives null.
 */
#include "shell/component_list.hpp"

#include <string>

namespace shell {

Status ComponentList::add(std::unique_ptr<Component> component) {
  if (find(component->name()))
    return err("a component named `" + std::string(component->name()) + "` is already registered");
  items_.push_back(std::move(component));
  return ok_status();
}

Component* ComponentList::find(std::string_view name) const {
  for (const auto& c : items_)
    if (c->name() == name) return c.get();
  return nullptr;
}

}  // namespace shell
