#include "glyphs.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "quoted.h"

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

bool NextCharacterAsDrawn(const char*& at, const char* end, unsigned int& c) {
  c = static_cast<unsigned char>(*at);
  if (c < 0x80) {
    ++at;
    return true;
  }
  at += ImTextCharFromUtf8(&c, at, end);
  return c != 0;
}

DrawnText TextAsDrawn(const ImFont* font, std::string_view text, Missing missing) {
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
    unsigned int c = 0;
    if (!NextCharacterAsDrawn(at, end, c)) break;
    // Line breaks are layout, not glyphs: kept as written.
    if (c == '\n' || c == '\r') {
      drawn.text.append(start, static_cast<std::size_t>(at - start));
      continue;
    }
    const std::size_t offset = static_cast<std::size_t>(start - text.data());
    const std::size_t length = static_cast<std::size_t>(at - start);
    // Bytes the decoder read as one character that are not one (which it
    // reads as U+FFFD) are never repeated as they are.
    const bool wellFormed = Utf8SequenceLength(text, offset) == length;
    // A character Dear ImGui cannot hold (past U+FFFF in 1.86) is decoded as
    // U+FFFD, and drawn as that glyph where the font has one: not what was
    // written either way.
    const bool replaced =
        c == IM_UNICODE_CODEPOINT_INVALID && std::string_view(start, length) != "\xEF\xBF\xBD";
    const bool hasGlyph =
        c <= IM_UNICODE_CODEPOINT_MAX && font->FindGlyphNoFallback(static_cast<ImWchar>(c));
    if (hasGlyph && !replaced) {
      if (wellFormed) {
        drawn.text.append(start, length);
      } else {
        AppendUtf8(drawn.text, c);
      }
      continue;
    }
    ++drawn.missing;
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    if (missing == Missing::AsWritten && wellFormed && !control) {
      drawn.text.append(start, length);
    } else if (hasGlyph) {
      AppendUtf8(drawn.text, c);
    } else {
      AppendUtf8(drawn.text, font->FallbackChar);
    }
  }
  return drawn;
}

namespace {

// A glyph's quad as ImFont::RenderText writes it: four vertices, corners
// (X0, Y0), (X1, Y0), (X1, Y1), (X0, Y1) scaled, each with its glyph's own
// texture corner. A quad clipped at a window's edge has other texture
// corners and is not recognised.
struct DrawnGlyph {
  const ImFont* font;
  const ImFontGlyph* glyph;
  float penX;  // where the glyph's advance starts
  float penY;  // the top of its line
  float scale;
  std::size_t order;  // its place among the list's glyphs, as drawn
};

// A glyph of the atlas by its texture corner. Kept in a sorted vector, not
// a map: it is built again for every frame that has overlay text.
struct AtlasCorner {
  float u;
  float v;
  const ImFont* font;
  const ImFontGlyph* glyph;
  bool operator<(const AtlasCorner& other) const {
    return u < other.u || (u == other.u && v < other.v);
  }
};

std::vector<DrawnGlyph> GlyphsIn(const ImDrawList& list) {
  std::vector<AtlasCorner> corners;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& glyph : font->Glyphs) {
      if (glyph.X1 > glyph.X0) corners.push_back({glyph.U0, glyph.V0, font, &glyph});
    }
  }
  // Glyphs sharing a corner (one glyph under two codepoints): the last one
  // listed stands for the corner.
  std::stable_sort(corners.begin(), corners.end());
  std::vector<AtlasCorner> byCorner;
  byCorner.reserve(corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (i + 1 < corners.size() && !(corners[i] < corners[i + 1])) continue;
    byCorner.push_back(corners[i]);
  }
  std::vector<DrawnGlyph> drawn;
  const ImVector<ImDrawVert>& vertices = list.VtxBuffer;
  for (int i = 0; i + 3 < vertices.Size; ++i) {
    const ImDrawVert& a = vertices[i];
    const AtlasCorner key{a.uv.x, a.uv.y, nullptr, nullptr};
    const auto found = std::lower_bound(byCorner.begin(), byCorner.end(), key);
    if (found == byCorner.end() || key < *found) continue;
    const ImFontGlyph& glyph = *found->glyph;
    const ImDrawVert& c = vertices[i + 2];
    if (c.uv.x != glyph.U1 || c.uv.y != glyph.V1) continue;
    const float scale = (c.pos.x - a.pos.x) / (glyph.X1 - glyph.X0);
    if (!(scale > 0.0f)) continue;
    drawn.push_back(DrawnGlyph{found->font, &glyph, a.pos.x - glyph.X0 * scale,
                               a.pos.y - glyph.Y0 * scale, scale, drawn.size()});
    i += 3;
  }
  return drawn;
}

}  // namespace

std::string TextPastNuls(const ImDrawList& list, float cornerX, float cornerY,
                         const std::string& logged) {
  std::vector<DrawnGlyph> drawn = GlyphsIn(list);
  if (drawn.empty()) return logged;
  const ImFont& font = *drawn.front().font;
  const float scale = drawn.front().scale;
  const float lineHeight = font.FontSize * scale;
  const ImFontGlyph* space = font.FindGlyphNoFallback(' ');
  const float spaceWidth = space ? space->AdvanceX * scale : 0.0f;
  // The renderer starts at the corner's whole pixel.
  const float left = std::floor(cornerX);
  const float top = std::floor(cornerY);
  // Each line looks only at the glyphs near its top, found by their height;
  // a text of many lines would otherwise walk every glyph once per line.
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.penY < b.penY; });
  // A line's glyphs: penX, the order drawn, and where in `drawn`.
  std::vector<std::tuple<float, std::size_t, std::size_t>> onLine;

  std::string text;
  std::size_t lineStart = 0;
  for (int line = 0;; ++line) {
    const std::size_t newline = logged.find('\n', lineStart);
    const std::size_t lineEnd = newline == std::string::npos ? logged.size() : newline;
    const char* const begin = logged.data() + lineStart;
    const char* const end = logged.data() + lineEnd;
    // A log written on Windows ends its lines with "\r\n": what the line
    // drew past the log goes before the CR.
    const bool carriageReturn = end > begin && end[-1] == '\r';
    text.append(begin, carriageReturn ? end - 1 : end);
    float pen = left + font.CalcTextSizeA(font.FontSize * scale, FLT_MAX, 0.0f, begin, end).x;
    bool cut = false;
    const float lineTop = top + static_cast<float>(line) * lineHeight;
    // A pixel either side of the half a pixel a glyph may be off its line's
    // top; the test itself is below.
    const auto nearTop =
        std::lower_bound(drawn.begin(), drawn.end(), lineTop - 1.5f,
                         [](const DrawnGlyph& glyph, float y) { return glyph.penY < y; });
    onLine.clear();
    for (auto candidate = nearTop; candidate != drawn.end() && candidate->penY <= lineTop + 1.5f;
         ++candidate) {
      if (candidate->font != &font || std::fabs(candidate->penY - lineTop) > 0.5f) continue;
      onLine.emplace_back(candidate->penX, candidate->order,
                          static_cast<std::size_t>(candidate - drawn.begin()));
    }
    // Left to right; glyphs at one place keep the order they were drawn in.
    std::sort(onLine.begin(), onLine.end());
    for (const auto& [penX, order, index] : onLine) {
      const DrawnGlyph& glyph = drawn[index];
      // The log's own glyphs end where its width does, to a rounding of the
      // sums: at a tiny scale a glyph's advance is well under a pixel.
      if (glyph.penX < pen - 0.01f) continue;
      // Past the logged end, every glyph is one the log left out; the gap
      // before one is blanks, which draw nothing.
      if (spaceWidth > 0.0f) {
        const long blanks = std::lround((glyph.penX - pen) / spaceWidth);
        if (blanks > 0) text.append(static_cast<std::size_t>(blanks), ' ');
      }
      if (!cut) {
        // The first is the NUL that ended the log: drawn as the fallback.
        text += '\0';
        cut = true;
      } else {
        AppendUtf8(text, glyph.glyph->Codepoint);
      }
      pen = glyph.penX + glyph.glyph->AdvanceX * scale;
    }
    if (carriageReturn) text += '\r';
    if (newline == std::string::npos) break;
    text += '\n';
    lineStart = newline + 1;
  }
  return text;
}

}  // namespace host
