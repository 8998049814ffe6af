// Message lists far larger than anyone types: a hundred thousand items, and
// one item of a mebibyte. Splitting, picking and drawing must stay correct at
// that size; how fast they are is for the benchmarks.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_fixture.h"
#if defined(TALLOWMERE_HOST_PICTURES)
#include "host/drawing/offscreen_rasterizer.h"
#endif

namespace {

constexpr int kManyItems = 100000;
constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// "m0,m1,...": every item different, so a pick shows which index it took.
std::string NumberedItems(const char* prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += prefix + std::to_string(i);
  }
  return text;
}

// A mebibyte without a comma, varied enough that a cut or shifted copy shows.
std::string MebibyteItem() {
  std::string text;
  text.reserve(kMebibyte);
  for (std::size_t i = 0; text.size() < kMebibyte; ++i) {
    text += static_cast<char>('a' + i % 26);
    if (i % 97 == 96) text += ' ';
  }
  text.resize(kMebibyte);
  return text;
}

class BigInput : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    MakeReady();
    StartOnlineMatch();
  }

  // The text one goal puts on the canvas.
  std::string GoalText() {
    Goal();
    return CurrentText();
  }
};

}  // namespace

TEST_F(BigInput, HundredThousandItemsSplitPickAndDraw) {
  Set("goal_messages", NumberedItems("m", kManyItems) + ",");
  const std::vector<std::string>& goals = Plugin().goalMessages;
  ASSERT_EQ(goals.size(), static_cast<std::size_t>(kManyItems)) << "the trailing comma adds none";
  EXPECT_EQ(goals.front(), "m0");
  EXPECT_EQ(goals[54321], "m54321");
  EXPECT_EQ(goals.back(), "m99999");

  Set("pick_message_method", "Indexed");
  EXPECT_EQ(GoalText(), "m0");
  Plugin().goalIndex = kManyItems - 1;
  EXPECT_EQ(GoalText(), "m99999");
  EXPECT_EQ(GoalText(), "m0") << "past the end starts again at the first";

  // Combined, an index past the goal list maps into the other list, also
  // far beyond what a 16-bit index or the Windows rand range could reach.
  Set("game_finished_messages", NumberedItems("f", kManyItems));
  Set("combine_messages", "1");
  Plugin().combinedIndex = kManyItems + 65536;
  EXPECT_EQ(GoalText(), "f65536");

  Set("pick_message_method", "Random");
  const std::string picked = GoalText();
  EXPECT_TRUE(picked[0] == 'm' || picked[0] == 'f') << picked;
  EXPECT_EQ(Plugin().currentMessage, picked);
}

TEST_F(BigInput, HundredThousandEmptyItemsAreKept) {
  Set("goal_messages", std::string(kManyItems, ','));
  EXPECT_EQ(Plugin().goalMessages, std::vector<std::string>(kManyItems, ""));
  EXPECT_EQ(GoalText(), "");
}

TEST_F(BigInput, MebibyteItemOnCanvasAndOverlay) {
  const std::string item = MebibyteItem();
  Set("goal_messages", item + ",");
  ASSERT_EQ(Plugin().goalMessages.size(), 1u);
  ASSERT_TRUE(Plugin().goalMessages[0] == item);
  EXPECT_TRUE(GoalText() == item) << "drawn whole on the canvas";

  Set("display_message_method", "NewDefault");
  Goal();
  ASSERT_TRUE(Plugin().currentMessage == item);
  host->RenderFrame();
  host->RenderFrame();
  ASSERT_TRUE(host->LastOverlay().drawn);
  // Centred on a text some millions of pixels wide: its corner lies far to
  // the left of the display, and nothing was cut to make it fit.
  EXPECT_LT(host->LastOverlay().windowX, -1.0e5f);
}

// A mebibyte of text on a canvas one pixel high is drawn under a tenth of a
// pixel high, so tens of thousands of glyphs fit across it: the host once
// painted them all into one draw list and Dear ImGui aborted on the vertex
// count. Nothing that small is painted now; the plugin's drawing is the same.
TEST_F(BigInput, MebibyteItemOnOnePixelHighCanvas) {
  Set("goal_messages", MebibyteItem());
  host->SetScreen({4096, 1});
  EXPECT_TRUE(GoalText() == Plugin().currentMessage);
  EXPECT_EQ(Plugin().currentMessage.size(), kMebibyte);
  host->RenderFrame();
}

// One line of one-pixel canvas text across a canvas 8192 pixels wide holds
// some 29,000 glyphs; the host painted them in one Dear ImGui call, whose
// 16-bit indices hold 16,384 glyphs, and it aborted. Long texts are painted
// in pieces now.
TEST_F(BigInput, LongLineOfOnePixelTextAcrossAWideCanvas) {
  Set("message_scale", "0.0625");  // 16 px at 1080 high, times 1/16
  Set("message_position_x", "0");
  Set("message_anchor_x", "0");
  const std::string line(60000, 'i');
  Set("goal_messages", line);
  host->SetScreen({8192, 1080});
  EXPECT_TRUE(GoalText() == line);
  EXPECT_GT(host->LastDrawData()->TotalVtxCount, 4 * 16384);
}

// Thousands of lines of one-pixel overlay text put far more than 65536
// vertices into the window's draw list. The game's renderer takes such lists
// (ImDrawCmd::VtxOffset); the simulated host once did not, and Dear ImGui
// aborted the frame.
TEST_F(BigInput, ThousandsOfLinesOfOnePixelOverlayText) {
  Set("display_message_method", "NewDefault");
  Set("message_scale", "0");
  Set("message_position_y", "0");
  Set("message_anchor_y", "0");
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += std::string(99, 'x') + '\n';
  Set("goal_messages", lines);
  Goal();
  ASSERT_TRUE(Plugin().currentMessage == lines);
  host->RenderFrame();
  host->RenderFrame();
  ASSERT_TRUE(host->LastOverlay().visible);
  EXPECT_GT(host->LastDrawData()->TotalVtxCount, 65536);

#if defined(TALLOWMERE_HOST_PICTURES)
  // Pictures are drawn by the OpenGL2 backend, which cannot: it says so
  // rather than drawing the wrong vertices.
  host::Image atlas;
  const std::uint8_t* pixels = host->Interface().AtlasPixels(atlas.width, atlas.height);
  atlas.rgba.assign(pixels, pixels + static_cast<std::size_t>(atlas.width) * atlas.height * 4);
  const host::TextureTable textures{
      {reinterpret_cast<ImTextureID>(host::Gui::kAtlasTexture), &atlas}};
  const float backdrop[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  host::OffscreenRasterizer rasterizer;
  host::Image picture;
  std::string error;
  host->Interface().MakeCurrent();
  EXPECT_FALSE(rasterizer.Render(host->LastDrawData(), textures, backdrop, picture, error));
  EXPECT_NE(error.find("65536"), std::string::npos) << error;
#endif
}
