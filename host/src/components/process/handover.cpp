/*
 * Lets a restarted program wait for processes of the one before it. live_children collects pids
 * from /proc, pid_list writes them as text, and await_previous_process reads such a list from the
 * environment and polls until those processes have ended or the time is up.
 */
#include "components/process/handover.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace process {

namespace {

struct ProcStat {
  char state = 0;
  pid_t ppid = 0;
};

// "pid (name) state ppid ...": the name may hold spaces and parentheses.
bool read_stat(pid_t pid, ProcStat& out) {
  // A process that has gone leaves the text empty, so no parenthesis is found and the answer is
  // false.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last parenthesis ends the name: in "7 (a) b) S 3" the first one would put "b" where the
  // state belongs.
  auto close = text.rfind(')');
  if (close == std::string::npos) return false;
  long ppid = 0;
  if (std::sscanf(text.c_str() + close + 1, " %c %ld", &out.state, &ppid) != 2) return false;
  out.ppid = static_cast<pid_t>(ppid);
  return true;
}

// A zombie has ended and merely awaits its parent, so it counts as gone.
bool running(pid_t pid) {
  ProcStat st;
  return read_stat(pid, st) && st.state != 'Z' && st.state != 'X';
}

}  // namespace

std::vector<pid_t> live_children() {
  std::vector<pid_t> out;
  pid_t self = getpid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    pid_t pid = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // Skips entries that are not wholly a number, such as "self".
    if (err != std::errc() || end != name.data() + name.size()) continue;
    ProcStat st;
    if (read_stat(pid, st) && st.ppid == self && st.state != 'Z' && st.state != 'X') out.push_back(pid);
  }
  return out;
}

std::string pid_list(const std::vector<pid_t>& pids) {
  std::string out;
  for (pid_t p : pids) out += (out.empty() ? "" : ",") + std::to_string(p);
  return out;
}

std::vector<pid_t> parse_pid_list(std::string_view text) {
  std::vector<pid_t> out;
  while (!text.empty()) {
    auto comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    pid_t pid = 0;
    auto [end, err] = std::from_chars(item.data(), item.data() + item.size(), pid);
    // "12,,x,1,40" gives 12 and 40: empty or malformed items, and pids below 2, are dropped.
    if (err == std::errc() && end == item.data() + item.size() && pid > 1) out.push_back(pid);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

bool await_processes(const std::vector<pid_t>& pids, std::chrono::milliseconds limit) {
  // One deadline covers the whole list, not each pid.
  auto end = std::chrono::steady_clock::now() + limit;
  for (pid_t pid : pids) {
    while (running(pid)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

void await_previous_process() {
  const char* v = std::getenv(kAwaitVariable);
  if (!v) return;
  std::vector<pid_t> pids = parse_pid_list(v);
  // Only after parsing, since `v` points into the environment; processes started later do not
  // inherit the list.
  unsetenv(kAwaitVariable);
  if (!await_processes(pids, std::chrono::seconds(15)))
    std::fputs("restart: the previous process's web processes had not ended; starting anyway\n", stderr);
}

}  // namespace process
