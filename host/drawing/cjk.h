#pragma once

#include <string_view>

namespace host {

// Chinese, Japanese and Korean: the characters the CJK font is merged into
// the canvas font for, and the page fetches that font for. Only the blocks
// those scripts are written in, within the 16-bit characters Dear ImGui
// draws: never an emoji's variation selector (U+FE0F) or another symbol that
// happens to lie between them.
bool IsCjk(unsigned int c);

// Whether `text` (UTF-8) holds a character IsCjk takes.
bool HoldsCjk(std::string_view text);

// Where the CJK font is looked for (Debian's fonts-wqy-microhei); the page
// writes it there once it has fetched it.
inline constexpr const char* kCjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

}  // namespace host
