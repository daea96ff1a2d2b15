// One thread that runs posted tasks in order: a connection's statements
// never leave it, so no two run on one connection at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sql {

class Worker {
 public:
  Worker();
  // Runs what is still queued, then joins.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void post(std::function<void()> task);
  // No more tasks after this one; the thread ends once the queue is empty.
  void finish();
  // True once the thread has ended (after finish()).
  bool finished() const { return done_.load(); }

 private:
  void loop();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool finishing_ = false;
  std::atomic<bool> done_{false};
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace sql
