/*
 * Answers the page's updater commands. Checks and downloads run on detached threads, which post
 * channel messages and the restart back to the main thread, while "install" works on the calling
 * thread. mutex_ guards found_, package_ and checking_; busy_ admits one download or install at a
 * time. A check leaves its release in found_ for a later download, and "download" leaves verified
 * bytes in package_ for a later "install".
 */
#include "components/updater/updater_component.hpp"

#include <cstdio>
#include <thread>

#include "components/updater/install_executable.hpp"
#include "shell/args.hpp"
#include "shell/window.hpp"

namespace updater {

namespace {

// Progress is sent in steps of this much at most, not once per network chunk.
constexpr std::size_t kProgressStep = 256 * 1024;

constexpr const char* kPackageManaged =
    "this copy is installed by the package manager, which owns its files: update it with the package manager";

shell::json release_answer(const Release& r, const UpdaterSettings& s) {
  return {{"version", r.version},
          {"currentVersion", s.current_version},
          {"body", r.notes},
          {"date", r.pub_date.empty() ? shell::json(nullptr) : shell::json(r.pub_date)},
          {"packageManaged", s.package_managed}};
}

}  // namespace

// fetch_ is declared after settings_, so the default fetcher is built from the member already
// filled, not from the moved-from parameter.
UpdaterComponent::UpdaterComponent(shell::App& app, UpdaterSettings settings, InstallHooks hooks, Fetcher fetch)
    : app_(app),
      settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      fetch_(fetch ? std::move(fetch) : https_fetcher(settings_)) {}

void UpdaterComponent::send(const Channel& channel, const shell::json& message) {
  // A negative id means there is no channel to report to.
  if (channel.id < 0) return;
  // Invalid UTF-8 is replaced, as dump would otherwise throw.
  std::string text = message.dump(-1, ' ', false, shell::json::error_handler_t::replace);
  // The window is looked up by label only on delivery, because it may have closed since; the
  // message is then dropped.
  app_.run_on_main([this, channel, text = std::move(text)] {
    if (shell::Window* w = app_.window(channel.window_label)) w->dispatch(channel.id, text);
  });
}

void UpdaterComponent::run_check(std::shared_ptr<shell::Responder> responder) {
  {
    // Joining the list and testing its size under one lock makes exactly one caller start the
    // thread: of three calls at once, the first sees size 1 and goes on, the others see 2 and 3
    // and return.
    std::lock_guard lock(mutex_);
    checking_.push_back(std::move(responder));
    if (checking_.size() > 1) return;  // answered with the running check
  }
  std::thread([this] {
    auto found = find_update(settings_, fetch_);
    std::vector<std::shared_ptr<shell::Responder>> waiting;
    {
      // Storing the result and emptying the list belong together: a call that comes before is
      // answered with this result, and one that comes after finds the list empty and starts a new
      // check.
      std::lock_guard lock(mutex_);
      // A failed check forgets the release found before: what the server offers now is unknown.
      found_ = found ? *found : std::nullopt;
      waiting.swap(checking_);
    }
    // Answered outside the lock, from the local result, so a responder never runs with mutex_
    // held.
    for (const auto& r : waiting) {
      if (!found) r->reject(found.error());
      else if (!*found) r->resolve(nullptr);
      else r->resolve(release_answer(**found, settings_));
    }
  }).detach();
}

shell::Result<std::filesystem::path> UpdaterComponent::replaceable_executable() {
  if (settings_.package_managed) return shell::err(std::string("cannot install the update: ") + kPackageManaged);
  auto exe = hooks_.executable();
  if (!exe) return shell::err("cannot install the update: " + exe.error());
  if (auto s = check_replaceable(*exe); !s) return shell::err(s.error());
  return *exe;
}

// Asks again whether the executable may be replaced: "install" has not asked before, and during a
// download the answer may have changed.
shell::Status UpdaterComponent::install_bytes(const std::string& bytes) {
  auto exe = replaceable_executable();
  if (!exe) return shell::err(exe.error());
  if (auto s = replace_executable(*exe, bytes); !s) return shell::err("cannot install the update: " + s.error());
  return shell::ok_status();
}

void UpdaterComponent::run_download(std::shared_ptr<shell::Responder> responder, Channel channel, bool install) {
  // exchange sets the flag and returns its old value in one step, so of two simultaneous requests
  // only one gets past. Each later exit must clear it, except the one that restarts.
  if (busy_.exchange(true)) return responder->reject("an update is already being downloaded or installed");
  std::thread([this, responder, channel, install] {
    auto finish = [this](const std::shared_ptr<shell::Responder>& r, const std::string& error) {
      // Cleared before the rejection, so a page that retries at once is not refused.
      busy_ = false;
      r->reject(error);
    };
    // Checked first: a package this process cannot put in place is not fetched.
    if (auto exe = replaceable_executable(); !exe) return finish(responder, exe.error());
    std::optional<Release> release;
    {
      std::lock_guard lock(mutex_);
      // A copy, since a check running meanwhile may replace found_.
      release = found_;
    }
    if (!release) {
      // No check in this process yet: the install checks for itself.
      auto found = find_update(settings_, fetch_);
      if (!found) return finish(responder, found.error());
      if (!*found) return finish(responder, "there is no newer release to install");
      release = **found;
    }
    // Bytes received but not yet reported. Three chunks of 100 KiB go out as a single event of 300
    // KiB, once the sum reaches 256 KiB. The callbacks refer to this local and must not be used
    // after download_package returns.
    std::size_t unsent = 0;
    FetchEvents events{
        [&](std::optional<std::uint64_t> length) {
          send(channel, {{"event", "Started"},
                         {"data", {{"contentLength", length ? shell::json(*length) : shell::json(nullptr)}}}});
        },
        [&](std::size_t n) {
          unsent += n;
          if (unsent < kProgressStep) return;
          send(channel, {{"event", "Progress"}, {"data", {{"chunkLength", unsent}}}});
          unsent = 0;
        },
    };
    auto bytes = download_package(settings_, *release, fetch_, events);
    // The remainder is sent before the error test, so the reported lengths add up to all the
    // chunks even when a check fails. "Finished" follows only for a verified package.
    if (unsent > 0) send(channel, {{"event", "Progress"}, {"data", {{"chunkLength", unsent}}}});
    if (!bytes) return finish(responder, bytes.error());
    send(channel, {{"event", "Finished"}});
    if (!install) {
      // The package is stored and busy_ cleared before the answer, so the page may call "install"
      // as soon as it has it.
      std::lock_guard lock(mutex_);
      package_ = std::move(*bytes);
      busy_ = false;
      return responder->resolve(nullptr);
    }
    if (auto s = install_bytes(*bytes); !s) return finish(responder, s.error());
    std::fprintf(stderr, "updater: installed %s, restarting\n", release->version.c_str());
    responder->resolve(nullptr);
    // busy_ stays set: the program ends from here.
    app_.run_on_main([this] { hooks_.restart(); });
  }).detach();
}

// "install" calls the restart hook directly, and that hook belongs on the main thread, so this
// must be called there.
void UpdaterComponent::handle(shell::Invocation call) {
  const std::string full = "plugin:updater|" + call.command;
  if (call.command == "check") return run_check(call.responder);
  if (call.command == "download_and_install" || call.command == "download") {
    Channel channel{call.window_label, -1};
    // Without a readable "onEvent" the call is rejected before busy_ is taken or a thread started.
    if (auto id = shell::read_int(call.payload, "onEvent", full)) channel.id = *id;
    else return call.responder->reject(id.error());
    return run_download(call.responder, channel, call.command == "download_and_install");
  }
  if (call.command == "install") {
    if (busy_.exchange(true)) return call.responder->reject("an update is already being downloaded or installed");
    std::optional<std::string> bytes;
    {
      std::lock_guard lock(mutex_);
      // Takes the package out for good: if the install fails, it must be downloaded again.
      bytes.swap(package_);
    }
    if (!bytes) {
      busy_ = false;
      return call.responder->reject("no verified update has been downloaded");
    }
    if (auto s = install_bytes(*bytes); !s) {
      busy_ = false;
      return call.responder->reject(s.error());
    }
    // Answered before the restart, which ends this program; busy_ stays set.
    call.responder->resolve(nullptr);
    return hooks_.restart();
  }
  call.responder->reject("Command " + full + " not found");
}

}  // namespace updater
