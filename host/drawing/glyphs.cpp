#include "host/drawing/glyphs.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "host/console/quoted.h"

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
  std::size_t listed;  // its place in the atlas's fonts, glyph by glyph
  bool operator<(const AtlasCorner& other) const {
    return u < other.u || (u == other.u && v < other.v);
  }
};

// Reads glyph quads back from a draw list, by the texture corners of the
// glyphs in the current context's font atlas.
class GlyphReader {
 public:
  GlyphReader() {
    std::vector<AtlasCorner> corners;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
      for (const ImFontGlyph& glyph : font->Glyphs) {
        if (glyph.X1 > glyph.X0) {
          corners.push_back({glyph.U0, glyph.V0, font, &glyph, corners.size()});
        }
      }
    }
    // Glyphs sharing a corner (one glyph under two codepoints): the last one
    // listed stands for the corner. Sorted with the place listed as the last
    // key, which a stable sort would keep without it, but only by allocating.
    std::sort(corners.begin(), corners.end(), [](const AtlasCorner& a, const AtlasCorner& b) {
      return a < b || (!(b < a) && a.listed < b.listed);
    });
    byCorner_.reserve(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
      if (i + 1 < corners.size() && !(corners[i] < corners[i + 1])) continue;
      byCorner_.push_back(corners[i]);
    }
  }

  // Calls `visit` with each glyph quad of `list`, in the order drawn, until
  // it returns false.
  template <typename Visit>
  void ForEachGlyphIn(const ImDrawList& list, Visit visit) const {
    std::size_t order = 0;
    const ImVector<ImDrawVert>& vertices = list.VtxBuffer;
    for (int i = 0; i + 3 < vertices.Size; ++i) {
      const ImDrawVert& a = vertices[i];
      const AtlasCorner key{a.uv.x, a.uv.y, nullptr, nullptr, 0};
      const auto found = std::lower_bound(byCorner_.begin(), byCorner_.end(), key);
      if (found == byCorner_.end() || key < *found) continue;
      const ImFontGlyph& glyph = *found->glyph;
      const ImDrawVert& c = vertices[i + 2];
      if (c.uv.x != glyph.U1 || c.uv.y != glyph.V1) continue;
      const float scale = (c.pos.x - a.pos.x) / (glyph.X1 - glyph.X0);
      if (!(scale > 0.0f)) continue;
      const float penX = a.pos.x - glyph.X0 * scale;
      const float penY = a.pos.y - glyph.Y0 * scale;
      i += 3;
      // A glyph at no real place stands on no line.
      if (!std::isfinite(penX) || !std::isfinite(penY)) continue;
      if (!visit(DrawnGlyph{found->font, &glyph, penX, penY, scale, order++})) return;
    }
  }

 private:
  std::vector<AtlasCorner> byCorner_;
};

// A glyph drawn past where its line's logged text ends.
struct PastEnd {
  std::size_t line;
  DrawnGlyph glyph;
  bool operator<(const PastEnd& other) const {
    return std::tie(line, glyph.penX, glyph.order) <
           std::tie(other.line, other.glyph.penX, other.glyph.order);
  }
};

}  // namespace

std::string TextPastNuls(const ImDrawList& list, float cornerX, float cornerY,
                         const std::string& logged) {
  // The text's font and size are the first glyph's.
  const GlyphReader reader;
  std::optional<DrawnGlyph> first;
  reader.ForEachGlyphIn(list, [&](const DrawnGlyph& glyph) {
    first = glyph;
    return false;
  });
  if (!first) return logged;
  const ImFont& font = *first->font;
  const float scale = first->scale;
  const float lineHeight = font.FontSize * scale;
  const ImFontGlyph* space = font.FindGlyphNoFallback(' ');
  const float spaceWidth = space ? space->AdvanceX * scale : 0.0f;
  // The renderer starts at the corner's whole pixel.
  const float left = std::floor(cornerX);
  const float top = std::floor(cornerY);
  const auto lineTop = [&](std::size_t line) {
    return top + static_cast<float>(line) * lineHeight;
  };

  // Where each logged line ends as drawn, line by line. A log written on
  // Windows ends its lines with "\r\n": what the line drew past the log goes
  // before the CR.
  const auto forEachLine = [&logged](auto visit) {
    for (std::size_t lineStart = 0;;) {
      const std::size_t newline = logged.find('\n', lineStart);
      const std::size_t lineEnd = newline == std::string::npos ? logged.size() : newline;
      const bool carriageReturn = lineEnd > lineStart && logged[lineEnd - 1] == '\r';
      visit(std::string_view(logged).substr(lineStart,
                                            lineEnd - lineStart - (carriageReturn ? 1 : 0)),
            carriageReturn);
      if (newline == std::string::npos) return;
      lineStart = newline + 1;
    }
  };
  std::vector<float> drawnEnds;
  forEachLine([&](std::string_view line, bool) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const float width = font.CalcTextSizeA(font.FontSize * scale, FLT_MAX, 0.0f, begin, end).x;
    drawnEnds.push_back(left + width);
  });

  // Only glyphs drawn past their line's logged end can be what the log left
  // out: the log's own glyphs end where its width does, to a rounding of the
  // sums (at a tiny scale a glyph's advance is well under a pixel). A glyph
  // belongs to every line whose top is within half a pixel of its own.
  std::vector<PastEnd> pastEnd;
  reader.ForEachGlyphIn(list, [&](const DrawnGlyph& glyph) {
    if (glyph.font != &font) return true;
    const float atLine = (glyph.penY - top) / lineHeight;
    const float reach = 0.5f / lineHeight + 1.0f;
    if (!(atLine + reach >= 0.0f) || !(atLine - reach < static_cast<float>(drawnEnds.size()))) {
      return true;
    }
    const auto from = static_cast<std::size_t>(std::max(0.0f, std::floor(atLine - reach)));
    const auto to = static_cast<std::size_t>(
        std::min(static_cast<float>(drawnEnds.size() - 1), std::ceil(atLine + reach)));
    for (std::size_t line = from; line <= to; ++line) {
      if (std::fabs(glyph.penY - lineTop(line)) > 0.5f) continue;
      if (glyph.penX < drawnEnds[line] - 0.01f) continue;
      pastEnd.push_back(PastEnd{line, glyph});
    }
    return true;
  });
  // Left to right on each line; glyphs at one place keep the order they
  // were drawn in.
  std::sort(pastEnd.begin(), pastEnd.end());

  std::string text;
  auto next = pastEnd.begin();
  std::size_t line = 0;
  forEachLine([&](std::string_view written, bool carriageReturn) {
    if (line > 0) text += '\n';
    text.append(written);
    float pen = drawnEnds[line];
    bool cut = false;
    for (; next != pastEnd.end() && next->line == line; ++next) {
      const DrawnGlyph& glyph = next->glyph;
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
    ++line;
  });
  return text;
}

}  // namespace host
