#pragma once

#include <string>
#include <vector>

#include "game_ui.h"

namespace host {
class SimulatedHost;
}

namespace sim {

// A message the player can see, by the display method that put it there.
struct VisibleMessage {
  std::string method;  // "Default", "NewDefault", "Notification" or "Chat"
  std::string text;    // as the plugin wrote it
  Rect rect;           // in screen pixels
  double since = 0.0;
  // The text as the method's font draws it. In the overlay's font each
  // character without a glyph shows as '?'; the canvas, toast and chat fonts
  // here stand in for the game's own, so a character none of them has is
  // kept as written (and drawn as '?' in pictures). `missingGlyphs` counts
  // them.
  std::string drawn;
  int missingGlyphs = 0;
  // The part of `rect` the player sees, and why it is less than all of it:
  // empty when the whole text shows.
  Rect shown;
  std::string cut;
  // On the screen or in the overlay's window, cut: the characters wholly in
  // `shown`, as drawn.
  std::string shownText;
  // `drawn` for a line of text to repeat: each control character (ESC, BEL,
  // any below a blank but a line break, DEL, U+0080 to U+009F) kept as
  // written, so the line writes it out (\x1B) as it does the step that set
  // it, rather than as the '?' the font draws for it. `controls` lists each
  // once, and `controlCount` counts them; they count in `missingGlyphs` too.
  std::string line;
  std::string controls;
  int controlCount = 0;
  // In the overlay: what its font draws instead of the characters it has no
  // glyph for, each once ('?', or the replacement glyph where the font has
  // one).
  std::string drawnInstead;
};

// Text the plugin drew this frame that leaves no mark: blank, under one
// pixel tall (or the overlay's one pixel, of which nothing is drawn), off
// the screen, or not drawn yet: on a new window's first frame, or in a
// window still of the size of the text before.
struct UnseenText {
  enum class Why { Blank, NoSize, OffScreen, FirstFrame, NotYetDrawn };
  std::string method;
  std::string text;
  Why why = Why::Blank;
  Rect rect;  // its box; off the screen, where it lies
};

// Everything visible at one moment, in the order it appeared.
struct Screen {
  std::vector<VisibleMessage> messages;
  std::vector<UnseenText> unseen;
};

// What a player sees of text that leaves no mark, as the timeline says it:
// "shows 'Tiny' by Default at 0.3x0.2 pixels, under one pixel tall: nothing
// to see". Empty for text not drawn yet, which is looked at again.
std::string DescribeUnseen(const UnseenText& unseen);

// The words for the font each method is drawn with here: "the overlay's
// font".
const char* FontOf(const std::string& method);

// Whether two screens look the same to the player.
bool SameView(const Screen& a, const Screen& b);
// Whether two entries are the same message staying on screen; an on-screen
// text that moves counts as a new one.
bool SameMessage(const VisibleMessage& a, const VisibleMessage& b);

// What the player sees now: the canvas text and the overlay window of the
// last frame drawn, and the toasts and chat lines showing at `now`. Messages
// also on `previous` keep their `since`.
Screen LookAt(host::SimulatedHost& host, const GameUi& ui, double now, const Screen& previous);

}  // namespace sim
