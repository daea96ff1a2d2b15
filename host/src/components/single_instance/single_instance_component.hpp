// The single-instance claim as a component of the application: it holds the
// claim made before the toolkit started, calls the callback on the main
// thread for every later launch and gives the claim up when the program ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "components/single_instance/single_instance.hpp"
#include "shell/app.hpp"
#include "shell/component.hpp"

namespace single_instance {

using SecondInstanceCallback =
    std::function<void(shell::App& app, const std::vector<std::string>& args, const std::string& cwd)>;

class SingleInstanceComponent : public shell::Component {
 public:
  SingleInstanceComponent(shell::App& app, Claim claim, SecondInstanceCallback callback);
  std::string_view name() const override { return "single-instance"; }
  void handle(shell::Invocation call) override;  // it has no commands
  void on_process_end() override { claim_.release(); }

 private:
  Claim claim_;
};

}  // namespace single_instance
