// The asynchronous runtime behind the task commands: a worker pool with one
// thread per processor (unless the App's config asks for a count) and a
// separate pool of up to 512 threads for blocking work. Created on first use.
#pragma once

#include <functional>

namespace shell {

// Takes effect only before the first task; 0 or less keeps one per processor.
void set_worker_threads(int count);
void spawn_task(std::function<void()> fn);
void spawn_blocking(std::function<void()> fn);

}  // namespace shell
