/* The Windows C runtime's rand() and srand() for a Linux program, loaded with
   LD_PRELOAD: msvcrt's linear congruential generator, seeded with 1 like an
   unseeded msvcrt. A Linux run of a scenario then picks its "Random" messages
   exactly as the Windows build does under Wine, which shows that the C
   runtime's generator is the only thing that sets the two apart. */

static unsigned int msvcrt_state = 1;

void srand(unsigned int seed) { msvcrt_state = seed; }

int rand(void) {
  msvcrt_state = msvcrt_state * 214013u + 2531011u;
  return (int)((msvcrt_state >> 16) & 0x7fffu);
}
