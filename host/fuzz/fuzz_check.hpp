// A failed property ends the run with a message: libFuzzer records the input
// that caused it as a crash, which is what we want to keep.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

// True when `s` is well-formed UTF-8 (no surrogates, no overlongs).
inline bool valid_utf8(const std::string& s) {
  std::size_t i = 0, n = s.size();
  auto cont = [&](std::size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      i += 1;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(i + 1)) return false;
      i += 2;
      continue;
    }
    if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(i + 1) || !cont(i + 2)) return false;
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xE0 && d < 0xA0) return false;
      if (c == 0xED && d >= 0xA0) return false;
      i += 3;
      continue;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xF0 && d < 0x90) return false;
      if (c == 0xF4 && d >= 0x90) return false;
      i += 4;
      continue;
    }
    return false;
  }
  return true;
}
