// One thread that runs posted tasks in order (a database connection's
// statements, one file's writes): no two of them ever run at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/invocation.hpp"

namespace shell {

class SerialExecutor {
 public:
  SerialExecutor();
  // Runs what is still queued, then joins.
  ~SerialExecutor();
  SerialExecutor(const SerialExecutor&) = delete;
  SerialExecutor& operator=(const SerialExecutor&) = delete;

  // A task's exception is caught and logged; the thread goes on with the
  // next one (tasks that answer a call reject it themselves through guarded()).
  void post(std::function<void()> task);
  // A task that answers `call`: its exception rejects the call.
  void post(std::shared_ptr<Responder> call, std::function<void()> task) {
    post([call = std::move(call), task = std::move(task)] { guarded(*call, task); });
  }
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

}  // namespace shell
