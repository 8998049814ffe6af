#include "text_cut.h"

#include <imgui.h>

#include "host/console/numbers.h"
#include "host/drawing/glyphs.h"

namespace sim {

namespace {

// Within a hundredth of a pixel: edges are sums of floats.
constexpr float kSlack = 0.01f;

}  // namespace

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
  // Whether the line being laid out lies wholly inside the box, top to
  // bottom; a line the bottom edge cuts is noted once.
  const auto lineInside = [&] {
    const bool inside = lineTop + kSlack >= clip.y && lineTop + pixels <= bottom + kSlack;
    if (!inside && cut.partLine == 0 && lineTop < bottom && lineTop + pixels > bottom) {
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
