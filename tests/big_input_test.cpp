// Message lists far larger than anyone types: a hundred thousand items, and
// one item of a mebibyte. Splitting, picking and drawing must stay correct at
// that size; how fast they are is for the benchmarks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"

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
