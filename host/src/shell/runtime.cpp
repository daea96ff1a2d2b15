/*
 * Runs functions on two GLib thread pools, kept apart so that blocking jobs do not use up the task
 * workers. push moves each function to the heap, and run_job, on a pool thread, takes ownership
 * and frees it after the run.
 */
#include "shell/runtime.hpp"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <glib.h>

namespace shell {

namespace {

using Job = std::function<void()>;

void run_job(gpointer data, gpointer) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  (*job)();
}

GThreadPool* make_pool(int threads) {
  GError* error = nullptr;
  GThreadPool* pool = g_thread_pool_new(run_job, nullptr, threads, FALSE, &error);
  if (!pool) {
    g_printerr("unable to start the task runtime: %s\n", error ? error->message : "unknown error");
    std::abort();
  }
  return pool;
}

std::atomic<int> g_worker_threads{0};

int worker_count() {
  int n = g_worker_threads.load();
  return n > 0 ? n : static_cast<int>(g_get_num_processors());
}

GThreadPool* workers() {
  // Initialised once, even with several first callers; worker_count is read only then, so a later
  // set_worker_threads changes nothing.
  static GThreadPool* pool = make_pool(worker_count());
  return pool;
}

GThreadPool* blocking() {
  static GThreadPool* pool = make_pool(512);
  return pool;
}

void push(GThreadPool* pool, Job fn) {
  Job* job = std::make_unique<Job>(std::move(fn)).release();  // run_job takes it back
  // From here the pool holds the only pointer to the job.
  g_thread_pool_push(pool, job, nullptr);
}

}  // namespace

void set_worker_threads(int count) { g_worker_threads = count; }
void spawn_task(std::function<void()> fn) { push(workers(), std::move(fn)); }
void spawn_blocking(std::function<void()> fn) { push(blocking(), std::move(fn)); }

}  // namespace shell
