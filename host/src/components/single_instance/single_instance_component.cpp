/*
 * Passes the launches the claim receives to the program's callback and rejects every page command.
 */
#include "components/single_instance/single_instance_component.hpp"

namespace single_instance {

SingleInstanceComponent::SingleInstanceComponent(shell::App& app, Claim claim, SecondInstanceCallback callback)
    : claim_(std::move(claim)) {
  // Without a callback no handler is set, and launches stay queued in the claim.
  if (!callback) return;
  claim_.on_second_instance(
      [&app, callback = std::move(callback)](Launch launch) { callback(app, launch.args, launch.cwd); });
}

void SingleInstanceComponent::handle(shell::Invocation call) {
  call.responder->reject("Command plugin:single-instance|" + call.command + " not found");
}

}  // namespace single_instance
