#pragma once

#include <cstdint>

namespace web {

// The GNU C library's rand(): its additive feedback generator over 31 words
// (r[i] = r[i-3] + r[i-31], the top 31 bits given out), seeded as srand
// seeds it. The page's own C library (musl) numbers differently, so a
// scenario picking "Random" would show other reminders in the page than
// tallowmere-sim shows on Linux; with this generator they are the same.
class GlibcRandom {
 public:
  explicit GlibcRandom(std::uint32_t seed = 1) { Seed(seed); }

  void Seed(std::uint32_t seed) {
    // glibc takes a seed of 0 as 1.
    std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
    table_[0] = word;
    for (int i = 1; i < kWords; ++i) {
      // 16807 * word % (2^31 - 1), without overflow (Schrage's method).
      const std::int32_t high = word / 127773;
      const std::int32_t low = word % 127773;
      word = 16807 * low - 2836 * high;
      if (word < 0) word += 2147483647;
      table_[i] = word;
    }
    front_ = 3;
    rear_ = 0;
    for (int i = 0; i < 10 * kWords; ++i) Next();
  }

  int Next() {
    const std::uint32_t sum =
        static_cast<std::uint32_t>(table_[front_]) + static_cast<std::uint32_t>(table_[rear_]);
    table_[front_] = static_cast<std::int32_t>(sum);
    if (++front_ >= kWords) front_ = 0;
    if (++rear_ >= kWords) rear_ = 0;
    return static_cast<int>(sum >> 1);
  }

 private:
  static constexpr int kWords = 31;
  std::int32_t table_[kWords] = {};
  int front_ = 3;
  int rear_ = 0;
};

}  // namespace web
