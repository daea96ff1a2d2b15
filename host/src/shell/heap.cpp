// The host's heap tuning: malloc arenas, large buffers kept, the trim.
#include "shell/heap.hpp"

#include <cstdio>

#include <glib.h>
#include <malloc.h>

#include "shell/app.hpp"

namespace shell {

namespace {

// glibc gives each thread that allocates an arena of its own, up to eight
// per core, and memory freed in one arena serves that arena only: the host's
// worker threads each kept megabytes apart that no other thread reused. Two
// arenas held the host 10-15 MiB lower. The web processes keep glibc's
// default: two arenas there measured no lower, with a larger main heap.
constexpr int kMallocArenas = 2;

}  // namespace

void limit_malloc_arenas() { mallopt(M_ARENA_MAX, kMallocArenas); }

namespace {

// A long text or answer (a 10 MB argument, file or emitted text) passes through
// buffers of megabytes. By default glibc maps each such buffer on its own and
// unmaps it when freed, or hands a freed heap top over 2x that size back, so
// the next call faulted every page in again: some 5,000 page faults and most
// of the host's CPU time per 10 MB call. Kept in the heap up to glibc's
// ceiling for such buffers, the next call reuses them; the trim after the
// pages' last quiet moment gives them back as before.
constexpr int kHeapBufferMost = 32 << 20;
constexpr int kHeapTopKept = 2 * kHeapBufferMost;

}  // namespace

void keep_large_buffers() {
  // glibc refuses a threshold above its ceiling and keeps its own: say so.
  if (!mallopt(M_MMAP_THRESHOLD, kHeapBufferMost) || !mallopt(M_TRIM_THRESHOLD, kHeapTopKept))
    std::fputs("large buffers are not kept between calls: the C library refused the heap settings\n", stderr);
}

namespace {

// Answers of megabytes leave freed pages inside the host's heap that glibc
// keeps (measured 14-15 MiB after a start with 10,000 events); they go back
// once the pages have been quiet for a moment.
constexpr guint kTrimQuietMs = 5000;

}  // namespace

HeapTrim::~HeapTrim() {
  if (source_) g_source_remove(source_);
}

void HeapTrim::soon() {
  if (source_) g_source_remove(source_);
  source_ = g_timeout_add(
      kTrimQuietMs,
      +[](gpointer p) -> gboolean {
        static_cast<HeapTrim*>(p)->source_ = 0;
        malloc_trim(0);
        return G_SOURCE_REMOVE;
      },
      this);
}

void App::trim_heap_soon() { heap_trim_.soon(); }

}  // namespace shell
