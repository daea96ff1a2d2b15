#include "shell/person_umask.hpp"

#include <sys/stat.h>

#include <atomic>

namespace shell {

namespace {

// -1 until remembered; an atomic int is read safely in a forked child.
std::atomic<int> remembered{-1};

}  // namespace

void make_own_files_private() {
  mode_t before = ::umask(077);
  // A second call must not take the private mask for the person's.
  int expected = -1;
  remembered.compare_exchange_strong(expected, static_cast<int>(before));
}

mode_t person_umask() {
  int m = remembered.load();
  if (m >= 0) return static_cast<mode_t>(m);
  mode_t now = ::umask(077);
  ::umask(now);
  return now;
}

void give_person_umask_back() {
  int m = remembered.load();
  if (m >= 0) ::umask(static_cast<mode_t>(m));
}

}  // namespace shell
