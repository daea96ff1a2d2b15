/*
 * Callers queue work under a mutex and one worker thread takes it from the front, running it with
 * the lock released so that a task may itself post more.
 */
#include "shell/serial_executor.hpp"

#include <cstdio>
#include <exception>

namespace shell {

SerialExecutor::SerialExecutor() : thread_([this] { loop(); }) {}

SerialExecutor::~SerialExecutor() {
  finish();
  if (thread_.joinable()) thread_.join();
}

void SerialExecutor::post(std::function<void()> task) {
  {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(task));
  }
  cv_.notify_one();
}

void SerialExecutor::finish() {
  {
    std::lock_guard lock(mu_);
    finishing_ = true;
  }
  cv_.notify_one();
}

void SerialExecutor::loop() {
  for (;;) {
    // Declared inside the loop so that a task's captures are destroyed before the next wait,
    // outside the lock.
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return finishing_ || !tasks_.empty(); });
      // The queue decides, not the flag: with finishing_ set and two tasks queued, both run before
      // the break.
      if (tasks_.empty()) break;  // finishing, and nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) { std::fprintf(stderr, "a queued task failed: %s\n", e.what()); } catch (...) {
      std::fputs("a queued task failed\n", stderr);
    }
  }
  done_.store(true);
}

}  // namespace shell
