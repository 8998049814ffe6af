#include "host/drawing/contrast.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "host/drawing/glyphs.h"

namespace host {

namespace {

// WCAG 2.x's linearisation of an sRGB channel (its threshold is 0.03928,
// where sRGB's own is 0.04045: no 8-bit value falls between the two).
std::array<double, 256> LinearChannels() {
  std::array<double, 256> table{};
  for (int value = 0; value < 256; ++value) {
    const double channel = value / 255.0;
    table[static_cast<std::size_t>(value)] =
        channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  }
  return table;
}

const std::array<double, 256>& Linear() {
  static const std::array<double, 256> table = LinearChannels();
  return table;
}

double Luminance(double red, double green, double blue) {
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

std::uint8_t Blend(float text, float alpha, std::uint8_t behind) {
  const float value = text * 255.0f * alpha + static_cast<float>(behind) * (1.0f - alpha);
  return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// The first and past-last pixel whose centre lies in [from, to), within
// [0, limit).
void PixelSpan(float from, float to, int limit, int& first, int& end) {
  first = std::clamp(static_cast<int>(std::ceil(from - 0.5f)), 0, limit);
  end = std::clamp(static_cast<int>(std::ceil(to - 0.5f)), 0, limit);
}

}  // namespace

double RelativeLuminance(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::array<double, 256>& linear = Linear();
  return Luminance(linear[red], linear[green], linear[blue]);
}

double ContrastRatio(double luminance, double otherLuminance) {
  const double lighter = std::max(luminance, otherLuminance);
  const double darker = std::min(luminance, otherLuminance);
  return (lighter + 0.05) / (darker + 0.05);
}

std::vector<GlyphQuad> GlyphQuads(const ImFont* font, float pixels, const std::string& text,
                                  float x, float y) {
  std::vector<GlyphQuad> quads;
  if (!font || !(font->FontSize > 0.0f) || !(pixels > 0.0f)) return quads;
  const float scale = pixels / font->FontSize;
  // Toward zero, as Dear ImGui cuts it.
  const float left = std::trunc(x);
  float penX = left;
  float lineTop = std::trunc(y);
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    unsigned int c = 0;
    if (!NextCharacterAsDrawn(at, end, c)) break;
    if (c == '\n') {
      penX = left;
      lineTop += pixels;
      continue;
    }
    if (c == '\r') continue;
    const ImFontGlyph* glyph =
        c <= 0xFFFF ? font->FindGlyph(static_cast<ImWchar>(c)) : font->FallbackGlyph;
    if (!glyph) continue;
    if (c != ' ' && c != '\t' && glyph->X1 > glyph->X0 && glyph->Y1 > glyph->Y0) {
      quads.push_back(GlyphQuad{penX + glyph->X0 * scale, lineTop + glyph->Y0 * scale,
                                penX + glyph->X1 * scale, lineTop + glyph->Y1 * scale});
    }
    penX += glyph->AdvanceX * scale;
  }
  return quads;
}

TextContrast MeasureContrast(const Image& backdrop, const std::vector<GlyphQuad>& quads,
                             const float colour[4]) {
  TextContrast result;
  if (quads.empty() || backdrop.width <= 0 || backdrop.height <= 0) return result;
  // The quads' bounds on the picture: each pixel in it is counted once,
  // however many quads reach it (a glyph's box overlaps its neighbours').
  int boundsLeft = backdrop.width, boundsTop = backdrop.height, boundsRight = 0, boundsBottom = 0;
  for (const GlyphQuad& quad : quads) {
    int x0, x1, y0, y1;
    PixelSpan(quad.x0, quad.x1, backdrop.width, x0, x1);
    PixelSpan(quad.y0, quad.y1, backdrop.height, y0, y1);
    if (x0 >= x1 || y0 >= y1) continue;
    boundsLeft = std::min(boundsLeft, x0);
    boundsTop = std::min(boundsTop, y0);
    boundsRight = std::max(boundsRight, x1);
    boundsBottom = std::max(boundsBottom, y1);
  }
  if (boundsLeft >= boundsRight || boundsTop >= boundsBottom) return result;
  const int boundsWidth = boundsRight - boundsLeft;
  std::vector<std::uint8_t> covered(static_cast<std::size_t>(boundsWidth) *
                                    static_cast<std::size_t>(boundsBottom - boundsTop));
  for (const GlyphQuad& quad : quads) {
    int x0, x1, y0, y1;
    PixelSpan(quad.x0, quad.x1, backdrop.width, x0, x1);
    PixelSpan(quad.y0, quad.y1, backdrop.height, y0, y1);
    for (int row = y0; row < y1; ++row) {
      std::uint8_t* line = covered.data() + static_cast<std::size_t>(row - boundsTop) * boundsWidth;
      std::fill(line + (x0 - boundsLeft), line + (x1 - boundsLeft), std::uint8_t{1});
    }
  }

  const float alpha = std::clamp(colour[3], 0.0f, 1.0f);
  const bool opaque = alpha >= 1.0f;
  const auto channel = [](float value) {
    return static_cast<std::uint8_t>(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
  };
  const double opaqueText =
      RelativeLuminance(channel(colour[0]), channel(colour[1]), channel(colour[2]));
  std::vector<float> ratios;
  for (int row = boundsTop; row < boundsBottom; ++row) {
    const std::uint8_t* mask =
        covered.data() + static_cast<std::size_t>(row - boundsTop) * boundsWidth;
    const std::uint8_t* pixel =
        backdrop.rgba.data() +
        (static_cast<std::size_t>(row) * backdrop.width + static_cast<std::size_t>(boundsLeft)) *
            4u;
    for (int column = 0; column < boundsWidth; ++column, pixel += 4) {
      if (!mask[column]) continue;
      const double behind = RelativeLuminance(pixel[0], pixel[1], pixel[2]);
      const double text = opaque ? opaqueText
                                 : RelativeLuminance(Blend(colour[0], alpha, pixel[0]),
                                                     Blend(colour[1], alpha, pixel[1]),
                                                     Blend(colour[2], alpha, pixel[2]));
      ratios.push_back(static_cast<float>(ContrastRatio(text, behind)));
    }
  }
  // Nearest rank: the value at or below which 5 (50) percent of them lie.
  const auto rank = [&ratios](double share) {
    const std::size_t index =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(ratios.size()))) - 1u;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(index),
                     ratios.end());
    return static_cast<double>(ratios[index]);
  };
  result.pixels = static_cast<long long>(ratios.size());
  result.worst = rank(0.05);
  result.typical = rank(0.5);
  return result;
}

double LeastContrastFor(float pixelsTall, bool bold) {
  // 18 and 14 points at 96 pixels to the inch.
  const float large = bold ? 14.0f * 96.0f / 72.0f : 18.0f * 96.0f / 72.0f;
  return pixelsTall >= large ? 3.0 : 4.5;
}

double ContrastFigure(double ratio) {
  // The quotient of two luminances may land a hair under a tenth it equals.
  return std::floor(ratio * 10.0 + 1e-6) / 10.0;
}

std::string FormatContrast(double ratio) {
  const double figure = ContrastFigure(ratio);
  char text[32];
  if (figure == std::floor(figure)) {
    std::snprintf(text, sizeof text, "%.0f:1", figure);
  } else {
    std::snprintf(text, sizeof text, "%.1f:1", figure);
  }
  return text;
}

}  // namespace host
