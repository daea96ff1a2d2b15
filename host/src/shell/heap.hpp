// The host's heap tuned for long texts: few malloc arenas, buffers of
// megabytes kept between calls, and freed pages given back after a quiet
// moment.
#pragma once

namespace shell {

// Set once, before any thread.
void limit_malloc_arenas();

// Buffers of megabytes (long texts and answers) stay in the heap when freed,
// so the next call reuses their pages instead of faulting fresh ones in; the
// trim after a quiet moment gives them back. Set once, before any thread.
void keep_large_buffers();

// Trims the heap once no call has come for a moment; a later call moves the
// trim on. Main thread.
class HeapTrim {
 public:
  HeapTrim() = default;
  ~HeapTrim();
  HeapTrim(const HeapTrim&) = delete;
  HeapTrim& operator=(const HeapTrim&) = delete;
  void soon();

 private:
  unsigned source_ = 0;  // the pending trim's GLib source, 0 when none
};

}  // namespace shell
