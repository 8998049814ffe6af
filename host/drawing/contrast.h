// How readable text is over the picture behind it: WCAG 2.x's contrast
// ratio between the text's colour and each backdrop pixel its glyphs cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/drawing/offscreen_rasterizer.h"

struct ImFont;

namespace host {

// WCAG 2.x relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// (lighter + 0.05) / (darker + 0.05): 1 for two alike, 21 for white on black.
double ContrastRatio(double luminance, double otherLuminance);

// One glyph's quad as Dear ImGui draws it, in screen pixels.
struct GlyphQuad {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

// The quads of `text` drawn in `font` at `pixels` a line from (`x`, `y`),
// laid out as Dear ImGui's text renderer lays them: the corner cut to whole
// pixels, a row a line, blanks and tabs drawing nothing.
std::vector<GlyphQuad> GlyphQuads(const ImFont* font, float pixels, const std::string& text,
                                  float x, float y);

// The contrast between text of `colour` (RGBA, 0..1; a see-through text
// blends with what is behind it) and the backdrop pixels whose centres lie
// in its quads, each counted once, measured before the text is drawn.
struct TextContrast {
  double worst = 0.0;    // the 5th percentile: the worst of it, a stray pixel aside
  double typical = 0.0;  // the median
  long long pixels = 0;  // backdrop pixels measured; 0 when none is on the picture
};
TextContrast MeasureContrast(const Image& backdrop, const std::vector<GlyphQuad>& quads,
                             const float colour[4]);

// The least contrast WCAG asks for text this tall: 3:1 for large text
// (18 points, 24 pixels, or 14 points, 18.7 pixels, in a bold font), 4.5:1
// for any smaller.
double LeastContrastFor(float pixelsTall, bool bold);

// A ratio as it is written, to a tenth and never rounded up, so a figure
// written as the least is never under it: "1.3:1", "21:1".
std::string FormatContrast(double ratio);
// The same figure as a number: 1.3, 21.
double ContrastFigure(double ratio);

}  // namespace host
