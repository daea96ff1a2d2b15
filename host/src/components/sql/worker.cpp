/*
 * Runs queued tasks one at a time on a single thread, oldest first, until finish() has been called
 * and the queue is empty.
 */
#include "components/sql/worker.hpp"

namespace sql {

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
  finish();
  if (thread_.joinable()) thread_.join();
}

void Worker::post(std::function<void()> task) {
  {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(task));
  }
  cv_.notify_one();
}

void Worker::finish() {
  {
    std::lock_guard lock(mu_);
    finishing_ = true;
  }
  cv_.notify_one();
}

void Worker::loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return finishing_ || !tasks_.empty(); });
      if (tasks_.empty()) break;  // finishing, and nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Run with the lock released, so a task may itself call post or finish.
    task();
  }
  done_.store(true);
}

}  // namespace sql
