// The asynchronous runtime behind the task commands: a worker pool with one
// thread per processor (TRELVIK_WORKER_THREADS overrides) and a separate pool
// of up to 512 threads for blocking work. Created on first use.
#pragma once

#include <functional>

namespace shell {

void spawn_task(std::function<void()> fn);
void spawn_blocking(std::function<void()> fn);

}  // namespace shell
