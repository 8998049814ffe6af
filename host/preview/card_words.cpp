#include "card_words.h"

#include "host/console/quoted.h"

namespace sim {

std::vector<std::string> CardWords(const ReminderRow& row) {
  std::vector<std::string> words;
  if (!row.stoppedBy.empty()) words.push_back("Never shows in the game: " + row.stoppedBy);
  if (row.sight == ReminderRow::Sight::NotPictured) {
    words.push_back("Not pictured: " + row.shows);
    return words;
  }
  if (row.sight == ReminderRow::Sight::Nothing) {
    words.push_back("Never shows: " + row.shows);
    return words;
  }
  if (row.withoutGlyphCount > 0) {
    const bool one = row.withoutGlyphCount == 1;
    const std::string which = " (" + host::Printable(row.withoutGlyph) + ")";
    words.push_back(
        row.standInFont
            ? std::to_string(row.withoutGlyphCount) +
                  (one ? " letter depends" : " letters depend") + " on the game's own font" + which
            : std::to_string(row.withoutGlyphCount) +
                  (one ? " letter this method cannot draw" : " letters this method cannot draw") +
                  which + ": " + row.glyphNote);
  }
  if (row.sight == ReminderRow::Sight::Cut) {
    words.push_back("Cut: only \u201c" + host::Printable(row.shows) + "\u201d shows");
  }
  if (row.readability.HardToRead()) words.push_back("Hard to read over your screenshot");
  if (row.sight == ReminderRow::Sight::Whole && row.withoutGlyphCount == 0) {
    words.push_back("Shows whole");
  }
  return words;
}

}  // namespace sim
