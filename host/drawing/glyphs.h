#pragma once

#include <string>
#include <string_view>

struct ImDrawList;
struct ImFont;

namespace host {

// Text as a Dear ImGui font draws it. A font holds only the glyphs of the
// ranges it was built with: any other character is drawn as the font's
// fallback glyph, '?', and a player sees that, not what was written.
struct DrawnText {
  std::string text;  // what shows, in UTF-8
  int missing = 0;   // characters without a glyph in the font
};

// What to write for a character the font has no glyph for: the fallback
// glyph, as this font draws it, or the character as written, where another
// font (the game's own) decides how it shows. A control character, or bytes
// that are not UTF-8, are written as the fallback either way.
enum class Missing { AsFallback, AsWritten };

// Decodes the character at `at` as ImFont::RenderText and CalcTextSizeA
// decode it, into `c`, and moves `at` past it: a byte below 0x80 is a
// character of its own, a NUL among them (drawn as the fallback glyph, not an
// end). False where the renderer stops drawing: a sequence the decoder turns
// into zero (Dear ImGui 1.75's answer to a byte it cannot start with).
bool NextCharacterAsDrawn(const char*& at, const char* end, unsigned int& c);

// Walks `text` as Dear ImGui's text renderer does: UTF-8 decoded the same
// way, line breaks kept, every character without a glyph of its own
// counted and written as `missing` says, a NUL byte among them (Dear ImGui
// draws past it). Without a font nothing is known, so the text stands as
// written.
DrawnText TextAsDrawn(const ImFont* font, std::string_view text,
                      Missing missing = Missing::AsFallback);

// Dear ImGui's text log writes each line with printf's "%.*s", which stops
// at a NUL, while the renderer draws on past it. Given the `logged` lines of
// a text drawn from `corner` into `list` (lines joined by '\n'), returns
// them with what each line drew past its end read back from the glyph quads
// in the current context's font atlas: the NUL that cut the log, the
// characters after it, blanks as spaces. Past the first NUL of a line a
// character without a glyph reads as '?', as it is drawn.
std::string TextPastNuls(const ImDrawList& list, float cornerX, float cornerY,
                         const std::string& logged);

}  // namespace host
