#include "glyphs.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace host {

namespace {

// The fallback glyph's character; Dear ImGui's is '?', within 16 bits.
void AppendUtf8(std::string& out, unsigned int c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

DrawnText TextAsDrawn(const ImFont* font, std::string_view text) {
  DrawnText drawn;
  if (!font) {
    drawn.text = std::string(text);
    return drawn;
  }
  drawn.text.reserve(text.size());
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* const start = at;
    unsigned int c = static_cast<unsigned char>(*at);
    if (c < 0x80) {
      ++at;
    } else {
      const int length = ImTextCharFromUtf8(&c, at, end);
      at += length > 0 ? length : 1;
    }
    // The renderer draws nothing past a zero character.
    if (c == 0) break;
    // Line breaks are layout, not glyphs: kept as written.
    if (c == '\n' || c == '\r') {
      drawn.text.append(start, static_cast<std::size_t>(at - start));
      continue;
    }
    if (c <= IM_UNICODE_CODEPOINT_MAX && font->FindGlyphNoFallback(static_cast<ImWchar>(c))) {
      drawn.text.append(start, static_cast<std::size_t>(at - start));
      continue;
    }
    ++drawn.missing;
    AppendUtf8(drawn.text, font->FallbackChar);
  }
  return drawn;
}

}  // namespace host
