#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screen.h"

struct ImFont;

namespace sim {

// One of the player's reminders as the preview showed it: one item of a
// list as the plugin splits it, at each comma.
struct ReminderRow {
  enum class Sight { Whole, Cut, Nothing, NotPictured };
  std::string list;  // "goal" or "match end"
  int item = 0;      // from 1, in its list
  std::string text;  // the item as written
  // Its picture in the output folder; empty when it was not pictured.
  std::string picture;
  Sight sight = Sight::Whole;
  // Cut: the characters that show, as drawn. Nothing: why nothing shows.
  // Not pictured: why not.
  std::string shows;
  // The characters cut off, and those the font has no glyph for (listed
  // once each), with what a player sees instead.
  int cutCharacters = 0;
  std::string withoutGlyph;
  int withoutGlyphCount = 0;
  std::string glyphNote;  // "shown as ?" or where the game's font decides
  // A setting of the player's that stops it in the game; empty when none.
  std::string stoppedBy;
  // Drawn here in a stand-in for the game's own font (by Default, toasts
  // and chat), so where it is cut is an estimate.
  bool standInFont = false;
  // Its contrast over the backdrop, and whether that is enough.
  Readability readability;
};

// One thing the preview finds of a reminder, in the words a player reads.
// A front end lays them out as it likes: the table's "on the screen" column
// lists them, and the page makes the first its headline.
struct Verdict {
  // From the worst: what a player misses most comes first.
  enum class Kind {
    NeverShows,        // a setting stops it in the game, or nothing of it is seen
    LettersNeverShow,  // the method's font draws some of its letters as '?'
    GameFontDecides,   // letters none of this host's fonts has, by a method in the game's font
    Cut,               // part of it is outside what shows
    HardToRead,        // over the player's backdrop
    Whole,
    NotPictured,  // past the pictured reminders of its list: not looked at
  };
  Kind kind = Kind::Whole;
  std::string words;
};

// The verdicts that hold for `row`, worst first.
std::vector<Verdict> VerdictsOf(const ReminderRow& row);

// The preview's findings, for a front end to show: a row per reminder and
// the plain notes that hold for a whole list or for the preview itself.
struct PreviewSummary {
  std::vector<ReminderRow> rows;
  std::vector<std::string> notes;
};

// A column of the table: its heading and its cell for a row. The table is
// this list, so a column is one more entry.
struct ReminderColumn {
  std::string heading;
  std::function<std::string(const ReminderRow&)> cell;
};
const std::vector<ReminderColumn>& ReminderColumns();

// The table as text, a line a row under a heading, then the notes; texts
// written out as the timeline writes them, never cut.
std::string FormatPreviewSummary(const PreviewSummary& summary,
                                 const std::vector<ReminderColumn>& columns = ReminderColumns());

// How one reminder looked on `screen`, the first message that came up at or
// after `since`, or why none did, measured in the fonts the methods draw in.
ReminderRow ReadReminder(const Screen& screen, double since, const ImFont* overlayFont,
                         const ImFont* canvasFont);

// What `font` draws instead of the characters it has no glyph for, each
// once: '?', or the replacement glyph for a character Dear ImGui cannot hold.
std::string DrawnInstead(const ImFont* font, const std::string& withoutGlyph);

// The characters of `text` the font has no glyph for, each once, and how
// many there are in all.
std::string CharactersWithoutGlyph(const ImFont* font, const std::string& text, int& count);

}  // namespace sim
