// One running instance per user: the first process claims a Unix domain
// socket named after the identifier; a later launch hands its argument list
// and working folder to it and ends. Claimed before the toolkit starts.
//
// The claim is a lock file held for as long as the process keeps the claim,
// with the socket beside it: whoever holds the lock owns the socket name, so
// a socket left by a process that died is simply replaced, and a process
// started while the previous one is still ending (a restart) waits briefly
// until the lock is free instead of handing its launch to a process that is
// going away.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace single_instance {

struct Launch {
  std::vector<std::string> args;  // program path first
  std::string cwd;
};

// What a later launch brings, on the main thread (the default GLib context).
using Handler = std::function<void(Launch)>;

class Claim {
 public:
  struct State;
  explicit Claim(std::shared_ptr<State> state);
  Claim(Claim&&) noexcept;
  Claim& operator=(Claim&&) noexcept;
  ~Claim();  // releases

  // Launches are delivered to `handler` from now on, on the main loop; those
  // that arrived before are delivered first, in their order.
  void on_second_instance(Handler handler);
  // Stops answering launches and gives the claim up (socket and lock), so a
  // process started next becomes the instance. Idempotent.
  void release();
  // False when the claim could not be made for another reason than a running
  // instance (an unusable folder): the program then runs unguarded.
  bool active() const;
  const std::filesystem::path& socket_path() const;

 private:
  std::shared_ptr<State> state_;
};

struct ClaimOptions {
  // How long a launch keeps trying while another process holds the claim but
  // does not take the hand-over (it is ending, or not listening yet).
  std::chrono::milliseconds retry_for{5000};
  std::chrono::milliseconds retry_step{40};
  // How long one hand-over waits for the running instance's receipt.
  std::chrono::milliseconds answer_timeout{3000};
};

// "$XDG_RUNTIME_DIR" when it is an absolute path to a folder, else the data folder.
std::filesystem::path claim_folder(const std::optional<std::string>& xdg_runtime_dir,
                                   const shell::Result<std::filesystem::path>& data_dir);

// Claims "<identifier>.sock" in `folder`: the Claim when this process is the
// instance, nullopt when the launch was handed over (the caller exits 0), or
// also nullopt, with a note on stderr, when a running instance held the claim
// for the whole retry time without taking the launch.
std::optional<Claim> claim_in(const std::filesystem::path& folder, std::string_view identifier, const Launch& self,
                              const ClaimOptions& options = {});

// The same in the folder of this user's session, for this process's
// arguments and working folder.
std::optional<Claim> claim_single_instance(std::string_view identifier,
                                           const shell::Result<std::filesystem::path>& data_dir);

// Releases the claim this process holds, if any (before a restart).
void release_active_claim();

// The hand-over message and its reading, shared by both ends.
std::string encode_launch(const Launch& launch);
std::optional<Launch> decode_launch(std::string_view text);

}  // namespace single_instance
