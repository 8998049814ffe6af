/*
 * Draws small ImGui frames into memory with OffscreenRasterizer and checks single pixels of the
 * result, then checks that WritePng stores such images exactly or refuses with a reason.
 * TestContext owns an ImGui context and a copy of its font atlas; its Frame gives the draw data,
 * which Render takes with a texture table and a backdrop to fill an Image or an error text. The
 * draw data belongs to the context, so the context has to outlive each Render and, for a normal
 * render, be the current one.
 */
#include "host/drawing/offscreen_rasterizer.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using host::Image;
using host::OffscreenRasterizer;
using host::TextureTable;

// Makes a small made-up id. The tests use 1 for the font atlas and 2 and 3 for pictures, and an id
// means nothing until a TextureTable maps it to an Image.
ImTextureID TexId(std::intptr_t n) {
  return reinterpret_cast<ImTextureID>(n);
}

// The host never lets the atlas keep ImGui's null TexID; tests do the same.
const ImTextureID kFontTexId = TexId(1);

// The channels are ints because bytes would be streamed as characters, which makes a failure
// message unreadable.
struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Rows are stored from the top, four bytes a pixel: in an image 160 wide, pixel (7,8) starts at
// byte (8 * 160 + 7) * 4 = 5148. There is no range check here, so callers keep x and y inside the
// image.
Rgba At(const Image& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x)) *
                        4u;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

::testing::AssertionResult PixelNear(const Image& image, int x, int y, Rgba want,
                                     int tolerance = 0) {
  // Checked before At is called, so a picture of the wrong size gives a readable failure instead
  // of a read past the buffer.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is outside the "
                                         << image.width << "x" << image.height << " image";
  }
  const Rgba got = At(image, x, y);
  // The tolerance holds for each channel by itself and includes its limit: with 2, a wanted 128
  // accepts 126 to 130.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << got << ", want "
                                       << want << " +/- " << tolerance;
}

// Pixels are appended row by row from the top, so topLeft comes first in the buffer and a flipped
// upload would swap the top and bottom colours.
Image SolidQuadrants(Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight) {
  // 4x4 with 2x2 blocks, so linear filtering at a quadrant's centre reads
  // only that quadrant's colour.
  Image image;
  image.width = 4;
  image.height = 4;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const Rgba c = y < 2 ? (x < 2 ? topLeft : topRight) : (x < 2 ? bottomLeft : bottomRight);
      image.rgba.insert(image.rgba.end(),
                        {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                         static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.a)});
    }
  }
  return image;
}

// A real ImGui context with a built font atlas whose pixels stand in for the
// GPU texture, as the host sets it up.
class TestContext {
 public:
  explicit TestContext(ImVec2 displaySize, ImVec2 framebufferScale = ImVec2(1.0f, 1.0f))
      : context_(ImGui::CreateContext()) {
    // GetIO works on the current context, so this has to come before any of the settings below.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui neither loads nor saves window settings, so no run depends on
    // files left in the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = displaySize;
    io.DisplayFramebufferScale = framebufferScale;
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    // This call builds the atlas if needed. The pixels it returns stay ImGui's property, which is
    // why they are copied into atlas_.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &atlas_.width, &atlas_.height);
    atlas_.rgba.assign(pixels,
                       pixels + static_cast<std::size_t>(atlas_.width) * atlas_.height * 4u);
    // Set before the first frame, because draw commands record the id while shapes are being
    // added. Plain filled shapes need it too: they sample a white pixel of the atlas.
    io.Fonts->SetTexID(kFontTexId);
  }
  // This frees the draw data and fonts as well, so no pointer returned by Frame may be used
  // afterwards.
  ~TestContext() { ImGui::DestroyContext(context_); }
  // A copy would hold the same context pointer and destroy it a second time.
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  void MakeCurrent() const { ImGui::SetCurrentContext(context_); }
  ImGuiContext* Get() const { return context_; }
  const Image& Atlas() const { return atlas_; }
  // The table holds a pointer to atlas_, not a copy, so it must not outlive this object.
  TextureTable Textures() const { return {{kFontTexId, &atlas_}}; }

  // Runs one frame drawing into the background list; leaves this context current.
  ImDrawData* Frame(const std::function<void(ImDrawList&)>& draw) {
    MakeCurrent();
    ImGui::NewFrame();
    draw(*ImGui::GetBackgroundDrawList());
    ImGui::Render();
    // Valid until the next NewFrame on this context. A test may change it in between, as some do
    // with DisplayPos and DisplaySize.
    return ImGui::GetDrawData();
  }

 private:
  ImGuiContext* context_;
  Image atlas_;
};

// The same colour as kBackdropRgba, given as fractions: 0.2 * 255 = 51 and 0.4 * 255 = 102.
const float kBackdrop[4] = {0.0f, 0.2f, 0.4f, 1.0f};
const Rgba kBackdropRgba{0, 51, 102, 255};
const Rgba kRed{255, 0, 0, 255};

// Lists the ids in drawing order, one per command, so that two lists taken before and after a
// Render show whether it left the caller's draw data as it found it.
std::vector<ImTextureID> CollectTextureIds(const ImDrawData& drawData) {
  std::vector<ImTextureID> ids;
  for (int i = 0; i < drawData.CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : drawData.CmdLists[i]->CmdBuffer) ids.push_back(cmd.TextureId);
  }
  return ids;
}

TEST(OffscreenRasterizerTest, DrawsRectangleAndTextOverBackdropTopRowFirst) {
  TestContext ctx(ImVec2(160, 96));
  const char* text = "Hello, bell";
  const ImVec2 textPos(60, 50);
  ImDrawData* drawData = ctx.Frame([&](ImDrawList& list) {
    list.AddRectFilled(ImVec2(8, 8), ImVec2(48, 40), IM_COL32(255, 0, 0, 255));
    list.AddText(textPos, IM_COL32(0, 255, 0, 255), text);
  });
  // Measured with the font of the current context, which Frame has just left in place.
  const ImVec2 textSize = ImGui::CalcTextSize(text);
  ASSERT_GT(textSize.x, 0.0f);

  OffscreenRasterizer rasterizer;
  Image image;
  std::string error;
  ASSERT_TRUE(rasterizer.Render(drawData, ctx.Textures(), kBackdrop, image, error)) << error;
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 96);
  ASSERT_EQ(image.rgba.size(), 160u * 96u * 4u);

  // The rectangle sits near the top: a missing flip would put it near the bottom.
  for (int y = 8; y < 40; y += 3) {
    // An upside-down picture would have the rectangle in rows 56 to 87 (95 - 39 to 95 - 8), and
    // none of those are read here.
    for (int x = 8; x < 48; x += 3) EXPECT_TRUE(PixelNear(image, x, y, kRed));
  }
  // The far edges are exclusive: a rectangle from 8 to 48 covers columns 8 to 47, and one from 8
  // to 40 covers rows 8 to 39. These are its four corner pixels.
  for (const auto& p : {ImVec2(8, 8), ImVec2(47, 8), ImVec2(8, 39), ImVec2(47, 39)}) {
    EXPECT_TRUE(PixelNear(image, static_cast<int>(p.x), static_cast<int>(p.y), kRed));
  }
  // The first four points lie one pixel beyond the left, top, right and bottom edges, so a shift
  // or growth by a single pixel fails.
  for (const auto& p :
       {ImVec2(7, 8), ImVec2(8, 7), ImVec2(48, 39), ImVec2(47, 40), ImVec2(8, 88)}) {
    EXPECT_TRUE(PixelNear(image, static_cast<int>(p.x), static_cast<int>(p.y), kBackdropRgba));
  }

  // Text: glyph pixels only inside CalcTextSize's box (a pixel of slack).
  const int boxLeft = static_cast<int>(textPos.x) - 1;
  const int boxTop = static_cast<int>(textPos.y) - 1;
  const int boxRight = static_cast<int>(std::ceil(textPos.x + textSize.x)) + 1;
  const int boxBottom = static_cast<int>(std::ceil(textPos.y + textSize.y)) + 1;
  int solidGreen = 0;
  int strayPixels = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba c = At(image, x, y);
      const bool inRect = x >= 8 && x < 48 && y >= 8 && y < 40;
      const bool inTextBox = x >= boxLeft && x < boxRight && y >= boxTop && y < boxBottom;
      // Just the fully covered pixels count. The smoothed edges of a glyph mix green with the
      // backdrop and are allowed in the box, but prove nothing.
      if (inTextBox && c == Rgba{0, 255, 0, 255}) ++solidGreen;
      if (!inRect && !inTextBox && !(c == kBackdropRgba)) {
        // All stray pixels are counted but the first five alone are reported, so a wholly wrong
        // picture doesn't flood the log.
        if (++strayPixels <= 5)
          ADD_FAILURE() << "stray pixel " << c << " at (" << x << "," << y << ")";
      }
    }
  }
  EXPECT_GE(solidGreen, 20) << "too few glyph pixels inside the text's box";
  EXPECT_EQ(strayPixels, 0);
}

// A picture behind the frame: every pixel its own where nothing is drawn,
// the frame's shapes over it, and the same picture kept for the next
// render, or another put in its place.
TEST(OffscreenRasterizerTest, DrawsABackdropPictureUnderTheFrame) {
  TestContext ctx(ImVec2(40, 30));
  // Red grows with x and green with y without overflowing a byte (at most 39 * 6 + 7 = 241 and 29
  // * 8 = 232), so no two pixels of a picture are alike and a shifted, flipped or blurred backdrop
  // shows. The seed makes the two pictures differ everywhere.
  const auto picture = [](int width, int height, int seed) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        image->rgba.insert(image->rgba.end(), {static_cast<std::uint8_t>(x * 6 + seed),
                                               static_cast<std::uint8_t>(y * 8),
                                               static_cast<std::uint8_t>(seed), 255});
      }
    }
    return image;
  };
  const std::shared_ptr<Image> first = picture(40, 30, 1);
  const std::shared_ptr<Image> second = picture(40, 30, 7);
  OffscreenRasterizer rasterizer;
  rasterizer.SetBackdropPicture(first);
  Image image;
  std::string error;
  // Builds a new frame with the same rectangle each time and overwrites the shared image, so
  // between calls the backdrop picture is the one thing that can change the result.
  const auto render = [&] {
    ImDrawData* drawData = ctx.Frame([](ImDrawList& list) {
      list.AddRectFilled(ImVec2(10, 10), ImVec2(20, 20), IM_COL32(255, 0, 0, 255));
    });
    return rasterizer.Render(drawData, ctx.Textures(), kBackdrop, image, error);
  };
  const auto expectPicture = [&](const Image& behind) {
    int wrong = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inRect = x >= 10 && x < 20 && y >= 10 && y < 20;
        const Rgba want = inRect ? kRed : At(behind, x, y);
        // Compared with no tolerance: the picture must come through pixel for pixel, without
        // filtering or rounding. The first three mismatches are described and the rest just
        // counted.
        if (!PixelNear(image, x, y, want) && ++wrong <= 3) {
          ADD_FAILURE() << PixelNear(image, x, y, want).message();
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  };
  ASSERT_TRUE(render()) << error;
  expectPicture(*first);
  ASSERT_TRUE(render()) << error;
  expectPicture(*first);
  rasterizer.SetBackdropPicture(second);
  ASSERT_TRUE(render()) << error;
  expectPicture(*second);
  // Back to the plain colour.
  rasterizer.SetBackdropPicture(nullptr);
  ASSERT_TRUE(render()) << error;
  EXPECT_TRUE(PixelNear(image, 0, 0, kBackdropRgba));
  EXPECT_TRUE(PixelNear(image, 39, 29, kBackdropRgba));
}

// Checks that a point lands at (point - DisplayPos) * scale in the image, and that the image
// measures DisplaySize * scale.
TEST(OffscreenRasterizerTest, FollowsDisplayPosAndFramebufferScale) {
  struct Case {
    const char* name;
    ImVec2 displayPos;
    ImVec2 scale;
  };
  const Case cases[] = {
      {"identity", ImVec2(0, 0), ImVec2(1, 1)},
      {"doubled", ImVec2(0, 0), ImVec2(2, 2)},
      {"offset", ImVec2(20, 12), ImVec2(1, 1)},
      {"offset, uneven scale", ImVec2(20, 12), ImVec2(2, 1.5f)},
  };
  const ImVec2 displaySize(64, 48);
  const ImVec2 rectMin(30, 20), rectMax(50, 40);
  OffscreenRasterizer rasterizer;  // shared: sizes change between cases
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scale is an input to the frame, so every case needs its own context, while the
    // rasterizer is kept.
    TestContext ctx(displaySize, c.scale);
    ImDrawData* drawData = ctx.Frame(
        [&](ImDrawList& list) { list.AddRectFilled(rectMin, rectMax, IM_COL32(255, 0, 0, 255)); });
    // Without multi-viewports ImGui always reports (0,0); a host embedding the
    // UI at an offset would set this.
    drawData->DisplayPos = c.displayPos;

    Image image;
    std::string error;
    ASSERT_TRUE(rasterizer.Render(drawData, ctx.Textures(), kBackdrop, image, error)) << error;
    // The products are whole numbers in every case, such as 48 * 1.5 = 72, so the cast cuts
    // nothing off.
    EXPECT_EQ(image.width, static_cast<int>(displaySize.x * c.scale.x));
    EXPECT_EQ(image.height, static_cast<int>(displaySize.y * c.scale.y));

    // For the uneven case this gives x from (30 - 20) * 2 = 20 to (50 - 20) * 2 = 60 and y from
    // (20 - 12) * 1.5 = 12 to (40 - 12) * 1.5 = 42, in an image of 128x72.
    const int x0 = static_cast<int>((rectMin.x - c.displayPos.x) * c.scale.x);
    const int y0 = static_cast<int>((rectMin.y - c.displayPos.y) * c.scale.y);
    const int x1 = static_cast<int>((rectMax.x - c.displayPos.x) * c.scale.x);  // exclusive
    const int y1 = static_cast<int>((rectMax.y - c.displayPos.y) * c.scale.y);
    EXPECT_TRUE(PixelNear(image, x0, y0, kRed));
    EXPECT_TRUE(PixelNear(image, x1 - 1, y1 - 1, kRed));
    EXPECT_TRUE(PixelNear(image, (x0 + x1) / 2, (y0 + y1) / 2, kRed));
    // One pixel beyond the left, top, right and bottom edges in turn. Together with the red
    // corners above, this fixes the size as well as the place.
    EXPECT_TRUE(PixelNear(image, x0 - 1, y0, kBackdropRgba));
    EXPECT_TRUE(PixelNear(image, x0, y0 - 1, kBackdropRgba));
    EXPECT_TRUE(PixelNear(image, x1, y1 - 1, kBackdropRgba));
    EXPECT_TRUE(PixelNear(image, x1 - 1, y1, kBackdropRgba));
  }
}

TEST(OffscreenRasterizerTest, TranslucentShapesBlendColourButKeepBackdropAlpha) {
  struct Case {
    const char* name;
    float backdropAlpha;
  };
  // The backend's blend would leave alpha 255*(a*a + 1 - a) = 191 here, a
  // see-through hole in an opaque screenshot.
  for (const Case& c : {Case{"opaque backdrop", 1.0f}, Case{"translucent backdrop", 0.6f}}) {
    SCOPED_TRACE(c.name);
    TestContext ctx(ImVec2(32, 32));
    ImDrawData* drawData = ctx.Frame([](ImDrawList& list) {
      // Covers the left half alone, so the pixel at x = 24 shows what the backdrop looks like when
      // nothing is blended over it.
      list.AddRectFilled(ImVec2(0, 0), ImVec2(16, 32), IM_COL32(255, 255, 255, 128));
    });
    const float backdrop[4] = {kBackdrop[0], kBackdrop[1], kBackdrop[2], c.backdropAlpha};
    const int backdropAlpha = static_cast<int>(std::lround(c.backdropAlpha * 255.0f));

    OffscreenRasterizer rasterizer;
    Image image;
    std::string error;
    ASSERT_TRUE(rasterizer.Render(drawData, ctx.Textures(), backdrop, image, error)) << error;
    // Ordinary "over" blending for the colours: white at 128/255 over (0, 51, 102) gives about
    // (128, 153, 179). The alpha is expected to stay the backdrop's own, 255 in the first case and
    // 153 (0.6 * 255) in the second.
    const double a = 128.0 / 255.0;
    const Rgba blended{static_cast<int>(std::lround(255 * a + kBackdropRgba.r * (1 - a))),
                       static_cast<int>(std::lround(255 * a + kBackdropRgba.g * (1 - a))),
                       static_cast<int>(std::lround(255 * a + kBackdropRgba.b * (1 - a))),
                       backdropAlpha};
    // The tolerance of 2 leaves room for rounding in the blend. The untouched half below gets
    // none.
    EXPECT_TRUE(PixelNear(image, 8, 16, blended, 2));
    EXPECT_TRUE(PixelNear(image, 24, 16,
                          Rgba{kBackdropRgba.r, kBackdropRgba.g, kBackdropRgba.b, backdropAlpha}));
  }
}

TEST(OffscreenRasterizerTest, SamplesCallerTexturesAndHandsBackDrawDataUnchanged) {
  TestContext ctx(ImVec2(120, 60));
  const Rgba green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  Image picture = SolidQuadrants(kRed, green, blue, white);
  ImDrawData* drawData = ctx.Frame([](ImDrawList& list) {
    // The 4x4 picture is stretched to 40x40, so each quadrant is 20 pixels wide and the points
    // read below, 10 and 30 from the left edge, lie near the quadrants' centres.
    list.AddImage(TexId(2), ImVec2(10, 10), ImVec2(50, 50));
    // Text samples the font atlas, so this forces a change of texture between the two pictures and
    // puts them in separate commands.
    list.AddText(ImVec2(2, 0), IM_COL32_WHITE, "x");
    // A second id for the same image: uploaded once, drawn twice.
    list.AddImage(TexId(3), ImVec2(60, 10), ImVec2(100, 50));
  });
  TextureTable textures = ctx.Textures();
  textures[TexId(2)] = &picture;
  textures[TexId(3)] = &picture;
  const std::vector<ImTextureID> idsBefore = CollectTextureIds(*drawData);
  ASSERT_GE(idsBefore.size(), 3u) << "expected separate commands per texture";

  OffscreenRasterizer rasterizer;
  Image image;
  std::string error;
  ASSERT_TRUE(rasterizer.Render(drawData, textures, kBackdrop, image, error)) << error;
  // Draw data must come back with the caller's ids, or it could not be rendered again, as happens
  // further down.
  EXPECT_EQ(CollectTextureIds(*drawData), idsBefore);
  for (int left : {10, 60}) {
    SCOPED_TRACE(left);
    EXPECT_TRUE(PixelNear(image, left + 10, 20, kRed));  // texture's top row at the top
    EXPECT_TRUE(PixelNear(image, left + 30, 20, green));
    EXPECT_TRUE(PixelNear(image, left + 10, 40, blue));
    EXPECT_TRUE(PixelNear(image, left + 30, 40, white));
  }

  // Same Image object, new pixels: a screenshot must never show stale content.
  const Rgba yellow{255, 255, 0, 255};
  // The assignment keeps the address of picture and replaces its contents. A texture cache that
  // went by address alone would still show red in the top left corner.
  picture = SolidQuadrants(yellow, green, blue, white);
  ASSERT_TRUE(rasterizer.Render(drawData, textures, kBackdrop, image, error)) << error;
  EXPECT_TRUE(PixelNear(image, 20, 20, yellow));
  EXPECT_TRUE(PixelNear(image, 70, 20, yellow));
  EXPECT_EQ(CollectTextureIds(*drawData), idsBefore);
}

// One rasterizer goes through growing, shrinking and very narrow sizes and ends at the size it
// began with, so anything kept from an earlier size would show up as a wrong dimension or colour.
TEST(OffscreenRasterizerTest, ResizesBetweenRendersDownToOnePixel) {
  struct Size {
    int width, height;
  };
  OffscreenRasterizer rasterizer;
  for (const Size s : {Size{64, 48}, Size{100, 30}, Size{1, 1}, Size{3, 200}, Size{64, 48}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    TestContext ctx(ImVec2(static_cast<float>(s.width), static_cast<float>(s.height)));
    // Rounded up so that the red part has at least one whole column: width 1 gives 1, and width 3
    // gives 2, leaving the last column to the backdrop.
    const float half = std::ceil(static_cast<float>(s.width) / 2.0f);
    ImDrawData* drawData = ctx.Frame([&](ImDrawList& list) {
      list.AddRectFilled(ImVec2(0, 0), ImVec2(half, static_cast<float>(s.height)),
                         IM_COL32(255, 0, 0, 255));
    });
    Image image;
    std::string error;
    ASSERT_TRUE(rasterizer.Render(drawData, ctx.Textures(), kBackdrop, image, error)) << error;
    ASSERT_EQ(image.width, s.width);
    ASSERT_EQ(image.height, s.height);
    EXPECT_TRUE(PixelNear(image, 0, 0, kRed));
    EXPECT_TRUE(PixelNear(image, 0, s.height - 1, kRed));
    // At width 1 the rectangle fills the image, so there is no backdrop pixel to look at.
    if (s.width > 1) {
      EXPECT_TRUE(PixelNear(image, s.width - 1, s.height - 1, kBackdropRgba));
    }
  }
}

// Runs bad sizes and bad atlases through one rasterizer, then a good frame, to show that a refusal
// changes neither the draw data nor later renders.
TEST(OffscreenRasterizerTest, RejectsUnrenderableInputAndStaysUsable) {
  TestContext ctx(ImVec2(64, 48));
  ImDrawData* drawData = ctx.Frame([](ImDrawList& list) {
    list.AddRectFilled(ImVec2(4, 4), ImVec2(20, 20), IM_COL32(255, 0, 0, 255));
    list.AddText(ImVec2(24, 4), IM_COL32_WHITE, "hi");
  });
  const ImVec2 goodSize = drawData->DisplaySize;
  Image truncatedAtlas = ctx.Atlas();
  // One pixel short while width and height still claim the full size, so the byte count has to be
  // compared with the dimensions.
  truncatedAtlas.rgba.resize(truncatedAtlas.rgba.size() - 4);
  Image emptyAtlas;
  const float nan = std::numeric_limits<float>::quiet_NaN();

  struct Case {
    const char* name;
    ImVec2 displaySize;
    TextureTable textures;
    const char* errorMentions;
  };
  // The last column is a piece of text the error must contain. For a missing or null atlas it is
  // "0x1", the font's texture id in hexadecimal, so the message tells which texture was at fault.
  const Case cases[] = {
      {"0x0 framebuffer", ImVec2(0, 0), ctx.Textures(), "0x0"},
      {"zero height", ImVec2(64, 0), ctx.Textures(), "64x0"},
      {"sub-pixel width", ImVec2(0.5f, 48), ctx.Textures(), "framebuffer"},
      {"negative size", ImVec2(-64, 48), ctx.Textures(), "framebuffer"},
      {"NaN size", ImVec2(nan, 48), ctx.Textures(), "framebuffer"},
      {"absurd size", ImVec2(1e6f, 1e6f), ctx.Textures(), "framebuffer"},
      {"font atlas missing", goodSize, TextureTable{}, "0x1"},
      {"font atlas null", goodSize, TextureTable{{kFontTexId, nullptr}}, "0x1"},
      {"font atlas truncated", goodSize, TextureTable{{kFontTexId, &truncatedAtlas}}, "bytes"},
      {"font atlas empty", goodSize, TextureTable{{kFontTexId, &emptyAtlas}}, "empty"},
  };
  OffscreenRasterizer rasterizer;
  const std::vector<ImTextureID> idsBefore = CollectTextureIds(*drawData);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written straight into the draw data, which every case shares, so the good size has to be put
    // back after the loop.
    drawData->DisplaySize = c.displaySize;
    Image image;
    image.width = 9;  // stale output must not survive a failure
    image.rgba.assign(12, 7);
    std::string error;
    EXPECT_FALSE(rasterizer.Render(drawData, c.textures, kBackdrop, image, error));
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.rgba.empty());
    // The ids must be intact on the failing paths too, not just after a successful render.
    EXPECT_EQ(CollectTextureIds(*drawData), idsBefore);
  }
  drawData->DisplaySize = goodSize;

  {
    SCOPED_TRACE("no current ImGui context");
    ImGui::SetCurrentContext(nullptr);
    Image image;
    std::string error;
    EXPECT_FALSE(rasterizer.Render(drawData, ctx.Textures(), kBackdrop, image, error));
    EXPECT_NE(error.find("ImGui context"), std::string::npos) << error;
    // The render that follows needs a current context again.
    ctx.MakeCurrent();
  }

  Image image;
  std::string error;
  // The same rasterizer and draw data as in the failures above, now with valid input.
  ASSERT_TRUE(rasterizer.Render(drawData, ctx.Textures(), kBackdrop, image, error)) << error;
  EXPECT_TRUE(PixelNear(image, 10, 10, kRed));
  EXPECT_TRUE(PixelNear(image, 2, 40, kBackdropRgba));
}

TEST(OffscreenRasterizerTest, LeavesEachContextsBackendAndFontIdAlone) {
  // One rasterizer serving several ImGui contexts, one of which already has a
  // renderer backend of its own.
  TestContext first(ImVec2(40, 40));
  TestContext second(ImVec2(50, 30));
  int otherBackendState = 0;
  // GetIO reaches the current context only, and creating a context does not by itself promise
  // which one that is.
  second.MakeCurrent();
  // The address alone matters. It stands for another renderer's state and is compared after every
  // render.
  ImGui::GetIO().BackendRendererUserData = &otherBackendState;
  ImGui::GetIO().BackendRendererName = "host-renderer";

  OffscreenRasterizer rasterizer;
  // The second round returns to each context after the rasterizer has served the other one, which
  // would expose state tied to the context used last.
  for (int round = 0; round < 2; ++round) {
    for (TestContext* ctx : {&first, &second}) {
      SCOPED_TRACE(ctx == &first ? "first" : "second");
      ImDrawData* drawData = ctx->Frame([](ImDrawList& list) {
        list.AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32(255, 0, 0, 255));
        list.AddText(ImVec2(12, 12), IM_COL32_WHITE, "ok");
      });
      Image image;
      std::string error;
      ASSERT_TRUE(rasterizer.Render(drawData, ctx->Textures(), kBackdrop, image, error)) << error;
      EXPECT_TRUE(PixelNear(image, 5, 5, kRed));
      // The caller goes on using ImGui after Render, so the current context must be the one it had
      // set.
      EXPECT_EQ(ImGui::GetCurrentContext(), ctx->Get());
      const ImGuiIO& io = ImGui::GetIO();
      EXPECT_EQ(io.Fonts->TexID, kFontTexId);
      if (ctx == &second) {
        EXPECT_EQ(io.BackendRendererUserData, &otherBackendState);
        EXPECT_STREQ(io.BackendRendererName, "host-renderer");
      } else {
        // A context that had no renderer backend must not be left with one, or a real backend
        // could not be installed in it later.
        EXPECT_EQ(io.BackendRendererUserData, nullptr);
        EXPECT_EQ(io.BackendRendererName, nullptr);
      }
    }
  }
  // ImGui can assert when a context is destroyed with a renderer backend still registered, and
  // second is destroyed at the end of this test.
  second.MakeCurrent();
  ImGui::GetIO().BackendRendererUserData = nullptr;
  ImGui::GetIO().BackendRendererName = nullptr;
}

// Gives every test a new directory of its own and deletes it with all its contents, so tests
// running side by side cannot meet each other's files.
class WritePngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "write-png-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern holds the real path afterwards.
    // dir_ is set after that succeeded, which keeps TearDown from deleting anything else.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(WritePngTest, RoundTripsEveryChannelExactly) {
  Image image;
  image.width = 7;  // odd sizes catch stride mistakes
  image.height = 5;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The channels follow different patterns, so swapped channels or axes show. Alpha is 0
      // wherever x + y divides by 3, and those pixels keep their colours: a writer that multiplies
      // by alpha or drops invisible colours fails. Elsewhere it wraps, as in 300 % 256 = 44 for x
      // + y = 5.
      image.rgba.insert(image.rgba.end(),
                        {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                         static_cast<std::uint8_t>((x * 31 + y * 17) % 256),
                         static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : 60 * (x + y) % 256)});
    }
  }
  const std::string path = (dir_ / "shot.png").string();
  std::string error;
  ASSERT_TRUE(host::WritePng(image, path, error)) << error;
  EXPECT_TRUE(error.empty());

  int width = 0, height = 0, channels = 0;
  // The 4 asks for RGBA whatever the file holds, while channels reports what is stored in it. The
  // check for 4 channels below therefore shows that alpha was really written.
  stbi_uc* loaded = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(loaded, nullptr) << stbi_failure_reason();
  // Copied so that the decoder's buffer can be freed before the checks.
  const std::vector<std::uint8_t> pixels(loaded,
                                         loaded + static_cast<std::size_t>(width) * height * 4u);
  stbi_image_free(loaded);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 5);
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(pixels, image.rgba);
}

TEST_F(WritePngTest, FailsWithPathAndReason) {
  Image good;
  good.width = 2;
  good.height = 2;
  good.rgba.assign(16, 200);
  Image truncated = good;
  // 15 bytes where 2x2 pixels need 16.
  truncated.rgba.pop_back();
  Image empty;
  // A link where the picture goes leads to a file of the player's.
  std::ofstream(dir_ / "precious.txt") << "precious";
  std::filesystem::create_symlink(dir_ / "precious.txt", dir_ / "linked.png");
  // gone.txt is not created, so this link points at nothing. Opening it for writing in the usual
  // way would create the target.
  std::filesystem::create_symlink(dir_ / "gone.txt", dir_ / "dangling.png");

  struct Case {
    const char* name;
    const Image* image;
    std::string path;
    const char* reasonMentions;
  };
  const Case cases[] = {
      {"missing directory", &good, (dir_ / "no-such-dir" / "shot.png").string(), "No such file"},
      {"path is a directory", &good, dir_.string(), "Is a directory"},
      {"truncated pixels", &truncated, (dir_ / "truncated.png").string(), "bytes"},
      {"empty image", &empty, (dir_ / "empty.png").string(), "empty"},
      {"a link to a file", &good, (dir_ / "linked.png").string(), "symbolic link"},
      {"a link to nothing yet", &good, (dir_ / "dangling.png").string(), "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(host::WritePng(*c.image, c.path, error));
    // The message must name the file as well as the reason, since the caller gets nothing else to
    // show.
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reasonMentions), std::string::npos) << error;
  }
  // Bad pixels must be refused before the file is created, leaving no empty or partial picture
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "truncated.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "empty.png"));
  std::ifstream precious(dir_ / "precious.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "gone.txt")) << "nothing made through the link";
  // is_symlink looks at the link itself, whereas exists follows it. A writer that replaced the
  // link with a picture would leave precious.txt whole and still fail here.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "linked.png")) << "the link is left as it was";
}

}  // namespace
