// rand and srand for the page, in place of its C library's: the plugin picks
// "Random" reminders with rand, and a link must show what tallowmere-sim
// shows on Linux (glibc_random.h). The plugin is untouched; only the C
// library under it is the one the program runs on.
#include <cstdlib>

#include "glibc_random.h"

namespace {
web::GlibcRandom generator;
}  // namespace

extern "C" {

int rand(void) {
  return generator.Next();
}

void srand(unsigned int seed) {
  generator.Seed(seed);
}

}  // extern "C"
