// The built-in "window" component: operations on the windows by label.
#pragma once

#include "shell/app.hpp"

namespace shell {

class WindowComponent : public Component {
 public:
  explicit WindowComponent(App& app) : app_(app) {}
  std::string_view name() const override { return "window"; }
  void handle(Invocation call) override;

 private:
  App& app_;
};

// The built-in "app" component: identity and version queries.
class AppInfoComponent : public Component {
 public:
  explicit AppInfoComponent(App& app) : app_(app) {}
  std::string_view name() const override { return "app"; }
  void handle(Invocation call) override;

 private:
  App& app_;
};

}  // namespace shell
