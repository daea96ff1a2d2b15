// HostApi over the real shell.
#pragma once

#include "lib/host_api.hpp"
#include "shell/app.hpp"

namespace trelvik {

class ShellHost : public HostApi {
 public:
  explicit ShellHost(shell::App& app) : app_(app) {}
  const std::vector<std::string>& args() const override { return app_.args(); }
  shell::Status emit(std::string_view event, const nlohmann::json& payload) override {
    return app_.emit(event, payload);
  }
  void run_on_main(std::function<void()> fn) override { app_.run_on_main(std::move(fn)); }
  void spawn_task(std::function<void()> fn) override;
  shell::App& app() { return app_; }

 private:
  shell::App& app_;
};

}  // namespace trelvik
