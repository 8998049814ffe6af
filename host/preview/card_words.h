#pragma once

#include <string>
#include <vector>

#include "preview_table.h"

namespace sim {

// What a card on the page says of one reminder: its verdicts (VerdictsOf),
// worst first, each as a sentence a player reads: it never shows (and why),
// letters its method cannot draw, cut (and what shows), hard to read over
// the player's screenshot, or that it shows whole. The first is the card's
// headline; the rest follow under it.
std::vector<std::string> CardWords(const ReminderRow& row);

}  // namespace sim
