#include "text_cut.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "host/console/numbers.h"
#include "host/drawing/glyphs.h"

namespace sim {

namespace {

// Within a hundredth of a pixel: edges are sums of floats.
constexpr float kSlack = 0.01f;

// A glyph's ink, scaled, relative to the pen and the line's top; false for
// one that draws nothing (a space).
bool GlyphInk(const ImFont* font, unsigned int c, float scale, ImVec4& ink) {
  const ImFontGlyph* glyph =
      c <= 0xFFFF ? font->FindGlyph(static_cast<ImWchar>(c)) : font->FallbackGlyph;
  if (!glyph || !(glyph->X1 > glyph->X0 && glyph->Y1 > glyph->Y0)) return false;
  ink = ImVec4(glyph->X0 * scale, glyph->Y0 * scale, glyph->X1 * scale, glyph->Y1 * scale);
  return true;
}

// Each line's ink, top and bottom, from its top: {0, 0} for a line that
// draws nothing.
std::vector<ImVec2> LineInk(const ImFont* font, float scale, const std::string& text) {
  std::vector<ImVec2> lines(1, ImVec2(0.0f, 0.0f));
  bool inked = false;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    unsigned int c = 0;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    if (c == '\n') {
      lines.emplace_back(0.0f, 0.0f);
      inked = false;
      continue;
    }
    ImVec4 ink;
    if (!font || !GlyphInk(font, c, scale, ink)) continue;
    ImVec2& line = lines.back();
    line = inked ? ImVec2(std::min(line.x, ink.y), std::max(line.y, ink.w)) : ImVec2(ink.y, ink.w);
    inked = true;
  }
  return lines;
}

}  // namespace

Rect InkRect(const ImFont* font, float pixels, const std::string& text, float x, float y) {
  if (!font || font->FontSize <= 0.0f) return Rect{x, y, 0.0f, 0.0f};
  const float scale = pixels / font->FontSize;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  bool inked = false;
  float penX = x;
  float lineTop = y;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    unsigned int c = 0;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    if (c == '\n') {
      penX = x;
      lineTop += pixels;
      continue;
    }
    if (c == '\r') continue;
    ImVec4 ink;
    if (GlyphInk(font, c, scale, ink)) {
      const float x0 = penX + ink.x, y0 = lineTop + ink.y, x1 = penX + ink.z, y1 = lineTop + ink.w;
      left = inked ? std::min(left, x0) : x0;
      top = inked ? std::min(top, y0) : y0;
      right = inked ? std::max(right, x1) : x1;
      bottom = inked ? std::max(bottom, y1) : y1;
      inked = true;
    }
    penX += (c <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(c)) : font->FallbackAdvanceX) *
            scale;
  }
  if (!inked) return Rect{x, y, 0.0f, 0.0f};
  return Rect{left, top, right - left, bottom - top};
}

TextCut CutText(const ImFont* font, float pixels, const std::string& text, float x, float y,
                const Rect& clip) {
  TextCut cut;
  cut.linePixels = pixels;
  const float right = clip.x + clip.width;
  const float bottom = clip.y + clip.height;
  const float scale = font && font->FontSize > 0.0f ? pixels / font->FontSize : 0.0f;
  float penX = x;
  float lineTop = y;
  int line = 1;
  // Where each line's letters put ink: the empty strip under them may fall
  // past the bottom edge and the line still shows whole.
  const std::vector<ImVec2> ink = LineInk(font, scale, text);
  // Whether the line being laid out lies wholly inside the box, top to
  // bottom, by its ink (by its box when it has none); a line the bottom
  // edge cuts is noted once.
  const auto lineInside = [&] {
    const ImVec2 lineInk = ink[static_cast<std::size_t>(line - 1)];
    const bool inked = lineInk.y > lineInk.x;
    const float inkTop = lineTop + (inked ? lineInk.x : 0.0f);
    const float inkBottom = lineTop + (inked ? lineInk.y : pixels);
    const bool inside = inkTop + kSlack >= clip.y && inkBottom <= bottom + kSlack;
    if (!inside && cut.partLine == 0 && inkTop < bottom && inkBottom > bottom) {
      cut.partLine = line;
      cut.partPixels = bottom - lineTop;
    }
    return inside;
  };
  bool inside = lineInside();
  // Characters past the right edge of a line, up to its end, do not show.
  bool pastEdge = false;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* const start = at;
    unsigned int c = 0;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    if (c == '\n') {
      ++line;
      lineTop += pixels;
      penX = x;
      pastEdge = false;
      inside = lineInside();
      if (inside) cut.shown += '\n';
      continue;
    }
    // Dear ImGui skips a carriage return.
    if (c == '\r') continue;
    ++cut.characters;
    float advance = 0.0f;
    if (font) {
      advance =
          (c <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(c)) : font->FallbackAdvanceX) *
          scale;
    }
    penX += advance;
    if (!font ||
        (inside && !pastEdge && penX <= right + kSlack && penX - advance + kSlack >= clip.x)) {
      cut.shown.append(start, static_cast<std::size_t>(at - start));
      ++cut.shownCharacters;
    } else if (penX > right + kSlack) {
      pastEdge = true;
    }
  }
  // A break whose line does not show is not part of what shows.
  while (!cut.shown.empty() && cut.shown.back() == '\n') cut.shown.pop_back();
  return cut;
}

std::string DescribeCut(const TextCut& cut) {
  std::string description = std::to_string(cut.shownCharacters) + " of " +
                            std::to_string(cut.characters) + " characters show";
  if (cut.partLine > 0) {
    description += "; line " + std::to_string(cut.partLine) + " shows only its top " +
                   host::FormatPixels(cut.partPixels) + " of " +
                   host::FormatPixels(cut.linePixels) + " pixels";
  }
  return description;
}

}  // namespace sim
