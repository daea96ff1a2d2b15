// Buffers of megabytes freed by one call serve the next without new pages.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>

#include "shell/heap.hpp"

namespace {

long minor_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Touches each page of a fresh 10 MB buffer, as a text written into it would.
void use_buffer() {
  constexpr std::size_t kSize = 10u << 20;
  auto* p = static_cast<volatile char*>(std::malloc(kSize));
  ASSERT_NE(p, nullptr);
  for (std::size_t i = 0; i < kSize; i += 4096) p[i] = 1;
  std::free(const_cast<char*>(p));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's heap, which takes no such settings
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(HeapReuse, ASecondLargeBufferTakesNoNewPages) {
  if (kOwnAllocator) GTEST_SKIP() << "the C library's heap is not in use";
  shell::keep_large_buffers();
  use_buffer();
  long before = minor_faults();
  use_buffer();
  use_buffer();
  // Glibc's defaults map such a buffer anew each time (2,560 pages each) or
  // hand the freed heap top back; a few pages of bookkeeping may come.
  EXPECT_LT(minor_faults() - before, 64);
}

}  // namespace
