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

// Calls `visit` with each character of `text` drawn in `font` at `pixels` a
// line from (`x`, `y`), one at a time (a text may be megabytes long): the
// corner cut toward zero to whole pixels, as the renderer cuts it, each line
// from the same left edge, each character by its glyph's advance. Dear
// ImGui skips a carriage return, and draws a character it has no glyph for
// (a NUL among them) as the fallback glyph.
template <typename Visit>
void LayOut(const ImFont* font, float pixels, const std::string& text, float x, float y,
            Visit&& visit) {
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
    visit(character);
  }
}

bool Inside(float from, float to, float low, float high) {
  return from + kSlack >= low && to <= high + kSlack;
}

}  // namespace

Rect InkRect(const ImFont* font, float pixels, const std::string& text, float x, float y) {
  if (!font || font->FontSize <= 0.0f) return Rect{x, y, 0.0f, 0.0f};
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  bool inked = false;
  LayOut(font, pixels, text, x, y, [&](const LaidOut& character) {
    if (!character.inked) return;
    left = inked ? std::min(left, character.x0) : character.x0;
    top = inked ? std::min(top, character.y0) : character.y0;
    right = inked ? std::max(right, character.x1) : character.x1;
    bottom = inked ? std::max(bottom, character.y1) : character.y1;
    inked = true;
  });
  if (!inked) return Rect{x, y, 0.0f, 0.0f};
  return Rect{left, top, right - left, bottom - top};
}

TextCut CutText(const ImFont* font, float pixels, const std::string& text, float x, float y,
                const Rect& clip) {
  TextCut cut;
  cut.linePixels = pixels;
  // Without a font nothing can be measured: all of it shows.
  if (!font || font->FontSize <= 0.0f) {
    LayOut(font, pixels, text, x, y,
           [&](const LaidOut& character) { cut.characters += character.counted ? 1 : 0; });
    cut.shown = text;
    cut.shownCharacters = cut.characters;
    return cut;
  }
  const float right = clip.x + clip.width;
  const float bottom = clip.y + clip.height;
  const float top = std::trunc(y);
  // Each line's ink, top and bottom; its box for a line with none.
  std::vector<ImVec2> lineInk;
  std::vector<bool> inked;
  LayOut(font, pixels, text, x, y, [&](const LaidOut& character) {
    cut.characters += character.counted ? 1 : 0;
    const auto line = static_cast<std::size_t>(character.line);
    while (lineInk.size() <= line) {
      const float lineTop = top + static_cast<float>(lineInk.size()) * pixels;
      lineInk.emplace_back(lineTop, lineTop + pixels);
      inked.push_back(false);
    }
    if (!character.inked) return;
    ImVec2& ink = lineInk[line];
    ink = inked[line] ? ImVec2(std::min(ink.x, character.y0), std::max(ink.y, character.y1))
                      : ImVec2(character.y0, character.y1);
    inked[line] = true;
  });
  // A line shows when its letters' ink lies inside from top to bottom (its
  // box, when it has none): the empty strip under them may fall past the
  // edge. A line the bottom edge cuts through is noted once.
  std::vector<bool> lineShows(lineInk.size(), false);
  for (std::size_t line = 0; line < lineInk.size(); ++line) {
    const ImVec2 ink = lineInk[line];
    lineShows[line] = Inside(ink.x, ink.y, clip.y, bottom);
    if (!lineShows[line] && cut.partLine == 0 && ink.x < bottom && ink.y > bottom) {
      cut.partLine = static_cast<int>(line) + 1;
      cut.partPixels = bottom - (top + static_cast<float>(line) * pixels);
    }
  }
  // Of a line that shows, the longest run of characters each drawn wholly
  // between the left and right edges; the characters either side of it
  // reach past an edge. A blank is judged by the cell it takes.
  struct Run {
    std::size_t begin = 0, end = 0;
    int count = 0;
  };
  Run run, best;
  int line = -1;
  const auto keepBest = [&] {
    if (best.count == 0) return;
    if (!cut.shown.empty()) cut.shown += '\n';
    cut.shown.append(text, best.begin, best.end - best.begin);
    cut.shownCharacters += best.count;
    cut.parts.push_back(TextCut::Part{line + 1, best.begin, best.end});
  };
  LayOut(font, pixels, text, x, y, [&](const LaidOut& character) {
    if (character.line != line) {
      keepBest();
      line = character.line;
      run = best = Run{};
    }
    if (!lineShows[static_cast<std::size_t>(line)]) return;
    if (!Inside(character.x0, character.x1, clip.x, right)) {
      run = Run{};
      return;
    }
    if (run.count == 0 && run.end == 0) run.begin = character.begin;
    run.end = character.end;
    run.count += character.counted ? 1 : 0;
    if (run.count > best.count) best = run;
  });
  keepBest();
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
