#include "tallowmere.h"

// The lists start as the split of their variables' default texts; they follow
// the variables only once the host reports a change.
Tallowmere::Tallowmere()
    : goalMessages{"Drink some water!", "Check your posture!"},
      gameFinishedMessages{"Do some push-ups!", "Do some sit-ups!"},
      menuName("tallowmere") {}
