// The first values of an unseeded rand() in a fresh process. The plugin's
// "Random" pick is rand() % pool size, with the C runtime's generator, so a
// scenario that picks at random shows other messages on Windows than on
// Linux; this pins down what each platform's runtime gives.

#include <cstdio>
#include <cstdlib>

namespace {

#if defined(_WIN32)
const char* const kPlatform = "Windows C runtime (msvcrt)";
const int kExpected[] = {41, 18467, 6334, 26500, 19169};
#else
const char* const kPlatform = "GNU C library";
const int kExpected[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793};
#endif

}  // namespace

int main() {
  // Nothing may call rand() before this line: the point is the unseeded state.
  bool same = true;
  std::printf("%s, unseeded rand():", kPlatform);
  for (int expected : kExpected) {
    const int value = std::rand();
    std::printf(" %d", value);
    if (value != expected) same = false;
  }
  std::printf("\nexpected:");
  for (int expected : kExpected) std::printf(" %d", expected);
  std::printf("\n");
  return same ? 0 : 1;
}
