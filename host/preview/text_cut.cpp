#include "text_cut.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/console/numbers.h"
#include "host/drawing/glyphs.h"

namespace sim {

namespace {

// Within a hundredth of a pixel: edges are sums of floats.
constexpr float kSlack = 0.01f;

// One character of a text as Dear ImGui's renderer lays it out.
struct LaidOut {
  std::size_t begin = 0, end = 0;  // its bytes in the text
  int line = 0;                    // from 0
  bool counted = true;             // a carriage return takes no place and is no character
  // Its ink in screen pixels; for a character that draws nothing (a blank),
  // the cell it takes on its line, one line tall.
  bool inked = false;
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

// `text` drawn in `font` at `pixels` a line from (`x`, `y`): the corner cut
// toward zero to whole pixels, as the renderer cuts it, each line from the
// same left edge, each character by its glyph's advance. Dear ImGui skips a
// carriage return, and draws a character it has no glyph for (a NUL among
// them) as the fallback glyph.
std::vector<LaidOut> LayOut(const ImFont* font, float pixels, const std::string& text, float x,
                            float y) {
  std::vector<LaidOut> characters;
  const float scale = font && font->FontSize > 0.0f ? pixels / font->FontSize : 0.0f;
  const float left = std::trunc(x);
  float penX = left;
  float lineTop = std::trunc(y);
  int line = 0;
  const char* const start = text.data();
  const char* at = start;
  const char* const end = at + text.size();
  while (at < end) {
    LaidOut character;
    character.begin = static_cast<std::size_t>(at - start);
    unsigned int c = 0;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    character.end = static_cast<std::size_t>(at - start);
    if (c == '\n') {
      ++line;
      lineTop += pixels;
      penX = left;
      continue;
    }
    character.line = line;
    character.counted = c != '\r';
    float advance = 0.0f;
    const ImFontGlyph* glyph = nullptr;
    if (font && c != '\r') {
      glyph = c <= 0xFFFF ? font->FindGlyph(static_cast<ImWchar>(c)) : font->FallbackGlyph;
      advance =
          (c <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(c)) : font->FallbackAdvanceX) *
          scale;
    }
    if (glyph && c != ' ' && c != '\t' && glyph->X1 > glyph->X0 && glyph->Y1 > glyph->Y0) {
      character.inked = true;
      character.x0 = penX + glyph->X0 * scale;
      character.y0 = lineTop + glyph->Y0 * scale;
      character.x1 = penX + glyph->X1 * scale;
      character.y1 = lineTop + glyph->Y1 * scale;
    } else {
      character.x0 = penX;
      character.y0 = lineTop;
      character.x1 = penX + advance;
      character.y1 = lineTop + pixels;
    }
    penX += advance;
    characters.push_back(character);
  }
  return characters;
}

bool Inside(float from, float to, float low, float high) {
  return from + kSlack >= low && to <= high + kSlack;
}

}  // namespace

Rect InkRect(const ImFont* font, float pixels, const std::string& text, float x, float y) {
  if (!font || font->FontSize <= 0.0f) return Rect{x, y, 0.0f, 0.0f};
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  bool inked = false;
  for (const LaidOut& character : LayOut(font, pixels, text, x, y)) {
    if (!character.inked) continue;
    left = inked ? std::min(left, character.x0) : character.x0;
    top = inked ? std::min(top, character.y0) : character.y0;
    right = inked ? std::max(right, character.x1) : character.x1;
    bottom = inked ? std::max(bottom, character.y1) : character.y1;
    inked = true;
  }
  if (!inked) return Rect{x, y, 0.0f, 0.0f};
  return Rect{left, top, right - left, bottom - top};
}

TextCut CutText(const ImFont* font, float pixels, const std::string& text, float x, float y,
                const Rect& clip) {
  TextCut cut;
  cut.linePixels = pixels;
  const std::vector<LaidOut> characters = LayOut(font, pixels, text, x, y);
  for (const LaidOut& character : characters) cut.characters += character.counted ? 1 : 0;
  // Without a font nothing can be measured: all of it shows.
  if (!font || font->FontSize <= 0.0f) {
    cut.shown = text;
    cut.shownCharacters = cut.characters;
    return cut;
  }
  const float right = clip.x + clip.width;
  const float bottom = clip.y + clip.height;
  const float top = std::trunc(y);
  std::size_t first = 0;
  while (first < characters.size()) {
    const int line = characters[first].line;
    std::size_t last = first;
    while (last < characters.size() && characters[last].line == line) ++last;
    // The line shows when its letters' ink lies inside from top to bottom
    // (its box, when it has none): the empty strip under them may fall past
    // the edge. A line the bottom edge cuts through is noted once.
    float inkTop = top + static_cast<float>(line) * pixels;
    float inkBottom = inkTop + pixels;
    bool inked = false;
    for (std::size_t i = first; i < last; ++i) {
      if (!characters[i].inked) continue;
      inkTop = inked ? std::min(inkTop, characters[i].y0) : characters[i].y0;
      inkBottom = inked ? std::max(inkBottom, characters[i].y1) : characters[i].y1;
      inked = true;
    }
    if (!Inside(inkTop, inkBottom, clip.y, bottom)) {
      if (cut.partLine == 0 && inkTop < bottom && inkBottom > bottom) {
        cut.partLine = line + 1;
        cut.partPixels = bottom - (top + static_cast<float>(line) * pixels);
      }
      first = last;
      continue;
    }
    // Of a line that shows, the longest run of characters each drawn wholly
    // between the left and right edges; the characters either side of it
    // reach past an edge. A blank is judged by the cell it takes.
    std::size_t runBegin = first, runEnd = first, bestBegin = first, bestEnd = first;
    int runCount = 0, bestCount = 0;
    for (std::size_t i = first; i < last; ++i) {
      if (!Inside(characters[i].x0, characters[i].x1, clip.x, right)) {
        runBegin = runEnd = i + 1;
        runCount = 0;
        continue;
      }
      runEnd = i + 1;
      runCount += characters[i].counted ? 1 : 0;
      if (runCount > bestCount) {
        bestBegin = runBegin;
        bestEnd = runEnd;
        bestCount = runCount;
      }
    }
    if (bestCount > 0) {
      const std::size_t from = characters[bestBegin].begin;
      const std::size_t to = characters[bestEnd - 1].end;
      if (!cut.shown.empty()) cut.shown += '\n';
      cut.shown.append(text, from, to - from);
      cut.shownCharacters += bestCount;
      cut.parts.push_back(TextCut::Part{line + 1, from, to});
    }
    first = last;
  }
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
