// "plugin:updater|…": check the release manifest; download, verify and
// install the package with progress sent through the page's channel
// ("Started", "Progress", "Finished"); the program then restarts.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "components/updater/update_check.hpp"
#include "shell/app.hpp"
#include "shell/component.hpp"

namespace updater {

struct InstallHooks {
  // The installed executable that the package replaces.
  std::function<shell::Result<std::filesystem::path>()> executable;
  // Main thread; starts the new program and ends this one.
  std::function<void()> restart;
};

class UpdaterComponent : public shell::Component {
 public:
  UpdaterComponent(shell::App& app, UpdaterSettings settings, InstallHooks hooks, Fetcher fetch = {});
  std::string_view name() const override { return "updater"; }
  void handle(shell::Invocation call) override;

 private:
  struct Channel {
    std::string window_label;
    long long id = -1;
  };
  void send(const Channel& channel, const shell::json& message);
  void run_check(std::shared_ptr<shell::Responder> responder);
  // download_and_install, or download alone when `install` is false.
  void run_download(std::shared_ptr<shell::Responder> responder, Channel channel, bool install);
  // The installed executable, when this process may replace it.
  shell::Result<std::filesystem::path> replaceable_executable();
  shell::Status install_bytes(const std::string& bytes);

  shell::App& app_;
  const UpdaterSettings settings_;
  const InstallHooks hooks_;
  const Fetcher fetch_;
  std::mutex mutex_;
  std::optional<Release> found_;        // the last check's newer release
  std::optional<std::string> package_;  // verified and not yet installed (download)
  // The calls waiting for the running check; empty when none runs. A call
  // made while one runs joins it: one thread and one request however many
  // calls the page makes.
  std::vector<std::shared_ptr<shell::Responder>> checking_;
  // One download or install at a time; a second request is refused.
  std::atomic<bool> busy_{false};
};

}  // namespace updater
