#pragma once

#include <cstdio>
#include <cstdlib>

// A property the fuzz targets hold the code to. A failure aborts, which
// libFuzzer reports as a crash and saves the input that caused it.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)
