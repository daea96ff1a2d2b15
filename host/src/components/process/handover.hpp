// The hand-over between a process that restarts and the one it starts.
// WebKit's processes write what the pages stored (browser storage, a pending
// restore among it) when the program's connection to them closes, that is
// after this process has ended. So the old process names them to the new
// one, which waits for them to end before it opens the same storage.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace process {

inline constexpr const char* kAwaitVariable = "TRELVIK_AWAIT_PIDS";

// This process's children that have not ended (WebKit's processes).
std::vector<pid_t> live_children();

std::string pid_list(const std::vector<pid_t>& pids);
std::vector<pid_t> parse_pid_list(std::string_view text);

// Waits until none of `pids` runs any more or `limit` has passed; answers
// whether they all ended.
bool await_processes(const std::vector<pid_t>& pids, std::chrono::milliseconds limit);

// At start: waits for the processes the previous process named, if any, and
// removes the variable so a later restart names its own.
void await_previous_process();

}  // namespace process
