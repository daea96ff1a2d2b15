// What the application's own code needs of the desktop shell. The shell's
// App implements it; tests use a recording fake.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.hpp"

namespace trelvik {

class HostApi {
 public:
  virtual ~HostApi() = default;
  virtual const std::vector<std::string>& args() const = 0;
  virtual shell::Status emit(std::string_view event, const nlohmann::json& payload) = 0;
  // Runs `fn` on the main thread (at once when already there).
  virtual void run_on_main(std::function<void()> fn) = 0;
  // Starts a task on the runtime's workers.
  virtual void spawn_task(std::function<void()> fn) = 0;
};

}  // namespace trelvik
