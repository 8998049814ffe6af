#pragma once

#include <string>
#include <vector>

#include "game_ui.h"

struct ImFont;

namespace host {
class SimulatedHost;
struct Image;
}  // namespace host

namespace sim {

// How readable a message is over the backdrop, when there is one.
struct Readability {
  enum class Kind {
    None,        // no backdrop, or nothing of the text over it
    Measured,    // by Default or NewDefault: plain text over the game
    HostsPanel,  // a toast or a chat line, on the host's own panel
  };
  Kind kind = Kind::None;
  // WCAG contrast ratios: the worst 5th percentile and the median of the
  // backdrop pixels in the text's glyph quads, and the least the text's
  // size asks for.
  double worst = 0.0;
  double typical = 0.0;
  double least = 0.0;
  // Over a backdrop the player or the scenario chose. Over the test card
  // --preview falls back to, the figures are true of the card, but the card
  // is no picture of the player's game: whether the text is hard to read
  // over the game is not known.
  bool judged = true;
  // The worst of it is under the least: the player will struggle to read
  // some of it, or all of it when even the typical figure is.
  bool HardToRead() const { return kind == Kind::Measured && judged && worst < least; }
  bool HardToReadAtAll() const { return HardToRead() && typical < least; }
};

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
  // On the screen or in the overlay's window, cut: the characters whose ink
  // lies wholly in what shows (the screen, and the window's clip within
  // it), as drawn.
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
  // By Default and NewDefault: the text's colour (RGBA, 0..1) and the
  // height of a line in pixels, which WCAG's threshold goes by.
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float linePixels = 0.0f;
  Readability readability;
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

// The size of the screen the last frame was drawn at, which what shows was
// laid out in; the host's screen before the first frame.
Vector2 DrawnScreenSize(host::SimulatedHost& host);

// What the player sees now: the canvas text and the overlay window of the
// last frame drawn, and the toasts and chat lines showing at `now`. Messages
// also on `previous` keep their `since`. Over a `backdrop` (the picture
// behind the game, the size of the screen the frame was drawn at), each
// message says how readable it is: text new on the screen is measured, and
// text staying keeps its measure, so a frame that shows nothing new
// measures nothing. A backdrop not `chosen` (the test card a preview falls
// back to) is measured, but not judged.
Screen LookAt(host::SimulatedHost& host, const GameUi& ui, double now, const Screen& previous,
              const host::Image* backdrop = nullptr, bool chosen = true);

// The contrast of `message`, by Default or NewDefault, over `backdrop`,
// drawn in `font`.
Readability MeasureReadability(const VisibleMessage& message, const host::Image& backdrop,
                               const ImFont* font);

}  // namespace sim
