#pragma once

#include <string>
#include <string_view>

struct ImFont;

namespace host {

// Text as a Dear ImGui font draws it. A font holds only the glyphs of the
// ranges it was built with: any other character is drawn as the font's
// fallback glyph, '?', and a player sees that, not what was written.
struct DrawnText {
  std::string text;  // what shows, in UTF-8
  int missing = 0;   // characters drawn as the fallback glyph
};

// Walks `text` as Dear ImGui's text renderer does: UTF-8 decoded the same
// way, line breaks kept, every character without a glyph of its own
// replaced. Without a font nothing is known, so the text stands as written.
DrawnText TextAsDrawn(const ImFont* font, std::string_view text);

}  // namespace host
