// How readable text is over a backdrop: WCAG's contrast ratio over the
// backdrop pixels behind the text's glyph quads, on small backdrops whose
// figures are known exactly.

#include "host/drawing/contrast.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "host/drawing/gui.h"
#include "host/drawing/imgui_compat.h"
#include "host_fixture.h"

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// `width` x `height`, the columns left of `split` of one grey, the rest of
// another.
host::Image Backdrop(int width, int height, std::uint8_t left, std::uint8_t right, int split) {
  host::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t grey = x < split ? left : right;
      image.rgba.insert(image.rgba.end(), {grey, grey, grey, 255});
    }
  }
  return image;
}

host::Image Plain(std::uint8_t grey) {
  return Backdrop(100, 20, grey, grey, 0);
}

TEST(Contrast, RatiosOfKnownColours) {
  struct Case {
    const char* name;
    std::uint8_t text[3];
    std::uint8_t behind[3];
    double ratio;
  };
  const Case cases[] = {
      {"white on white", {255, 255, 255}, {255, 255, 255}, 1.0},
      {"white on black", {255, 255, 255}, {0, 0, 0}, 21.0},
      {"black on white", {0, 0, 0}, {255, 255, 255}, 21.0},
      // WCAG's own examples: #777 on white is just under 4.5:1.
      {"#777777 on white", {0x77, 0x77, 0x77}, {255, 255, 255}, 4.478},
      {"pure red on black", {255, 0, 0}, {0, 0, 0}, 5.252},
      {"white on the host's flat blue", {255, 255, 255}, {26, 33, 46}, 16.14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double ratio =
        host::ContrastRatio(host::RelativeLuminance(c.text[0], c.text[1], c.text[2]),
                            host::RelativeLuminance(c.behind[0], c.behind[1], c.behind[2]));
    EXPECT_NEAR(ratio, c.ratio, 0.005);
  }
}

TEST(Contrast, WorstAndTypicalOverTheQuads) {
  // Quads 20 pixels wide on a 100-pixel backdrop split at column 50.
  const auto quadFrom = [](float left) {
    return std::vector<host::GlyphQuad>{{left, 2.0f, left + 20.0f, 18.0f}};
  };
  const float halfWhite[4] = {1.0f, 1.0f, 1.0f, 0.5f};
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    const char* name;
    host::Image backdrop;
    std::vector<host::GlyphQuad> quads;
    const float* colour;
    double worst;
    double typical;
    long long pixels;
  };
  const Case cases[] = {
      {"white text on white", Plain(255), quadFrom(10.0f), kWhite, 1.0, 1.0, 320},
      {"white text on black", Plain(0), quadFrom(10.0f), kWhite, 21.0, 21.0, 320},
      {"black text on white", Plain(255), quadFrom(10.0f), black, 21.0, 21.0, 320},
      // Half and half, white left of column 50 and black right of it: a text
      // across the line is 1:1 at its worst wherever it sits; what is typical
      // of it is the side most of it is over.
      {"across, 6 columns of 20 over white", Backdrop(100, 20, 255, 0, 50), quadFrom(44.0f), kWhite,
       1.0, 21.0, 320},
      {"across, 14 columns of 20 over white", Backdrop(100, 20, 255, 0, 50), quadFrom(36.0f),
       kWhite, 1.0, 1.0, 320},
      // Two quads overlapping by 10 columns: each pixel counts once, so the
      // 10 columns over white are a third of the 30, not half of 40.
      {"overlapping quads",
       Backdrop(100, 20, 255, 0, 50),
       {{40.0f, 2.0f, 60.0f, 18.0f}, {50.0f, 2.0f, 70.0f, 18.0f}},
       kWhite,
       1.0,
       21.0,
       480},
      // Half-transparent white over black blends to grey 128.
      {"see-through text", Plain(0), quadFrom(10.0f), halfWhite, 5.32, 5.32, 320},
      // Only what lies on the picture is measured.
      {"partly off the picture", Plain(0), quadFrom(90.0f), kWhite, 21.0, 21.0, 160},
      {"wholly off the picture", Plain(0), quadFrom(120.0f), kWhite, 0.0, 0.0, 0},
      {"no quads (a blank)", Plain(0), {}, kWhite, 0.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::TextContrast contrast = host::MeasureContrast(c.backdrop, c.quads, c.colour);
    EXPECT_EQ(contrast.pixels, c.pixels);
    EXPECT_NEAR(contrast.worst, c.worst, 0.01);
    EXPECT_NEAR(contrast.typical, c.typical, 0.01);
  }
}

// The 5th percentile, not the very worst: a few stray pixels do not decide.
TEST(Contrast, TheWorstIsTheFifthPercentile) {
  // 100 columns of one row: the first 4 white, the rest black.
  host::Image backdrop = Backdrop(100, 1, 255, 0, 4);
  const std::vector<host::GlyphQuad> row{{0.0f, 0.0f, 100.0f, 1.0f}};
  EXPECT_NEAR(host::MeasureContrast(backdrop, row, kWhite).worst, 21.0, 0.01);
  backdrop = Backdrop(100, 1, 255, 0, 5);
  EXPECT_NEAR(host::MeasureContrast(backdrop, row, kWhite).worst, 1.0, 0.01);
}

TEST(Contrast, LeastForTheTextsSize) {
  struct Case {
    float pixels;
    bool bold;
    double least;
  };
  const Case cases[] = {
      {24.0f, false, 3.0}, {23.9f, false, 4.5}, {80.0f, false, 3.0}, {16.0f, false, 4.5},
      {18.7f, true, 3.0},  {18.6f, true, 4.5},  {80.0f, true, 3.0},  {1.0f, true, 4.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::LeastContrastFor(c.pixels, c.bold), c.least)
        << c.pixels << " pixels, " << (c.bold ? "bold" : "regular");
  }
}

TEST(Contrast, FiguresAreNeverRoundedUp) {
  struct Case {
    double ratio;
    const char* written;
  };
  const Case cases[] = {
      {21.0, "21:1"},  {1.0, "1:1"},    {2.999, "2.9:1"}, {4.5, "4.5:1"},
      {4.49, "4.4:1"}, {6.25, "6.2:1"}, {1.3, "1.3:1"},   {20.9999999999, "21:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::FormatContrast(c.ratio), c.written) << c.ratio;
}

class GlyphQuads : public HostTest {};

// The quads are where Dear ImGui draws the glyphs: read back from a draw
// list the font drew the same text into.
TEST_F(GlyphQuads, AreWhereDearImGuiDrawsTheGlyphs) {
  host::Gui& gui = host->Interface();
  gui.MakeCurrent();
  ImFont* font = gui.CanvasFont();
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* text;
    float pixels, x, y;
  };
  const Case cases[] = {
      {"Drink some water!", 80.0f, 803.4f, 359.6f},
      {"two\nlines, tab\there", 16.0f, 10.0f, 20.0f},
      {"  leading blanks", 33.3f, -5.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ImDrawList list(ImGui::GetDrawListSharedData());
    host::ResetForNewFrame(list);
    list.PushClipRect(ImVec2(-10000.0f, -10000.0f), ImVec2(10000.0f, 10000.0f));
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.AddText(font, c.pixels, ImVec2(c.x, c.y), IM_COL32_WHITE, c.text);
    const std::vector<host::GlyphQuad> quads = host::GlyphQuads(font, c.pixels, c.text, c.x, c.y);
    ASSERT_EQ(static_cast<int>(quads.size()) * 4, list.VtxBuffer.Size);
    for (std::size_t i = 0; i < quads.size(); ++i) {
      const ImDrawVert* corner = &list.VtxBuffer[static_cast<int>(i) * 4];
      EXPECT_FLOAT_EQ(quads[i].x0, corner[0].pos.x) << i;
      EXPECT_FLOAT_EQ(quads[i].y0, corner[0].pos.y) << i;
      EXPECT_FLOAT_EQ(quads[i].x1, corner[2].pos.x) << i;
      EXPECT_FLOAT_EQ(quads[i].y1, corner[2].pos.y) << i;
    }
  }
}

}  // namespace
