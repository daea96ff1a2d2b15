// What the IPC endpoint keeps between one page's calls (main thread): the
// parts of long texts still coming in, which windows' documents take long
// texts over the extension, and the numbers of answers sent ahead there.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "shell/ipc_message.hpp"

namespace shell {

class IpcEndpoint {
 public:
  PartTexts& parts() { return parts_; }
  // The window's document said it takes long texts over the extension.
  void take_pipe(const std::string& label) { pipe_windows_.insert(label); }
  bool takes_pipe(const std::string& label) const { return pipe_windows_.contains(label); }
  // The number of an answer sent ahead of its reply: never one used before.
  std::int64_t next_answer_id() { return ++answers_; }
  // The window's document is gone: what it sent and said no longer counts.
  void forget(const std::string& label) {
    parts_.forget(label);
    pipe_windows_.erase(label);
  }

 private:
  PartTexts parts_;
  std::set<std::string> pipe_windows_;
  std::int64_t answers_ = 0;
};

}  // namespace shell
