/*
 * Checks the draw calls that one rendered frame sends to the host's canvas. The fixture makes the
 * plugin ready, each test sets a message and perhaps the screen or layout variables, and Frame()
 * then renders once and returns what was logged. Tests pick calls by position, from the size query
 * at 0 to the drawn string at 4, so they assert the count of five before indexing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

class CanvasRenderer : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    MakeReady();
  }
  // The calls of one frame drawn now.
  std::vector<host::Call> Frame() {
    // The mark is taken just before rendering, so calls logged by setup or by setting variables
    // stay out of the result.
    const std::size_t mark = Mark();
    host->RenderFrame();
    return host->Log().Since(mark, true);
  }
};

struct Resolution {
  int width;
  int height;
  float expectedScale;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Resolution for failures to name the screen size.
void PrintTo(const Resolution& r, std::ostream* os) {
  *os << r.width << "x" << r.height;
}

class CanvasAtResolution : public CanvasRenderer,
                           public ::testing::WithParamInterface<Resolution> {};

}  // namespace

// The five calls of a frame, their order and every argument, with the layout
// worked out from what the canvas measured.
TEST_P(CanvasAtResolution, DrawsCentredAt37PercentScaledByHeight) {
  const Resolution& r = GetParam();
  host->SetScreen({r.width, r.height});
  Plugin().currentMessage = "Drink some water!";
  const auto calls = Frame();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].name, "GetSize");
  EXPECT_EQ(calls[1].name, "GetStringSize");
  EXPECT_EQ(calls[2].name, "SetColor");
  EXPECT_EQ(calls[3].name, "SetPosition");
  EXPECT_EQ(calls[4].name, "DrawString");

  // Only height counts: 720 gives 720 * 5 / 1080 = 3.333. The comparisons below are exact, so the
  // order of these float operations matters.
  const float scale = static_cast<float>(r.height) * 5.0f / 1080.0f;
  EXPECT_FLOAT_EQ(scale, r.expectedScale);
  EXPECT_EQ(calls[1].Text("text"), "Drink some water!");
  EXPECT_EQ(calls[1].Number("xScale"), scale);
  EXPECT_EQ(calls[1].Number("yScale"), scale);
  for (const char* channel : {"R", "G", "B", "A"}) EXPECT_EQ(calls[2].Number(channel), 255.0);

  // Measured after the frame was captured, so this call cannot add to the five. A zero width would
  // make the centring check on X meaningless.
  const Vector2F measured = host->ScreenCanvas().Measure("Drink some water!", scale, scale);
  ASSERT_GT(measured.X, 0.0f);
  const float width = static_cast<float>(r.width);
  const float height = static_cast<float>(r.height);
  EXPECT_EQ(calls[3].Number("X"), static_cast<double>(width * 0.5f - 0.5f * measured.X));
  EXPECT_EQ(calls[3].Number("Y"), static_cast<double>(height * 0.37f - 0.5f * measured.Y));

  EXPECT_EQ(calls[4].Text("text"), "Drink some water!");
  EXPECT_EQ(calls[4].Number("xScale"), scale);
  EXPECT_EQ(calls[4].Number("yScale"), scale);
  EXPECT_EQ(calls[4].Number("dropShadow"), 1.0);
  EXPECT_EQ(calls[4].Number("wrapText"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasAtResolution,
                         ::testing::Values(Resolution{1920, 1080, 5.0f},
                                           Resolution{1280, 720, 3.3333333f},
                                           Resolution{2560, 1440, 6.6666665f},
                                           Resolution{1080, 1080, 5.0f}));

TEST_F(CanvasRenderer, AnchorsPlaceTheCornersAtThePosition) {
  Plugin().currentMessage = "Stretch!";
  const Vector2F size = host->ScreenCanvas().Measure("Stretch!", 5.0f, 5.0f);
  struct AnchorCase {
    const char* anchor;
    float expectedX;
    float expectedY;
  };
  // Anchor 0 puts the text's top left corner at (960, 399.6); anchor 1 subtracts the whole
  // measured size, putting the bottom right corner there.
  const AnchorCase cases[] = {
      {"0", 1920.0f * 0.5f, 1080.0f * 0.37f},
      {"1", 1920.0f * 0.5f - size.X, 1080.0f * 0.37f - size.Y},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.anchor);
    Set("message_anchor_x", c.anchor);
    Set("message_anchor_y", c.anchor);
    // Set again because changing a layout variable can show a preview in place of the message.
    Plugin().currentMessage = "Stretch!";
    const auto calls = Frame();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_FLOAT_EQ(static_cast<float>(calls[3].Number("X")), c.expectedX);
    EXPECT_FLOAT_EQ(static_cast<float>(calls[3].Number("Y")), c.expectedY);
  }
}

TEST_F(CanvasRenderer, ChangesShowOnTheNextFrameAndEmptyTextStillMakesEveryCall) {
  Plugin().currentMessage = "";
  auto calls = Frame();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].Text("text"), "");

  Set("message_scale", "10");
  Plugin().currentMessage = "Now";
  calls = Frame();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].Text("text"), "Now");
  EXPECT_EQ(calls[4].Number("yScale"), 10.0);
}

TEST_F(CanvasRenderer, OddCanvasSizesStillDrawWithoutFault) {
  Plugin().currentMessage = "Tiny";
  // Height 0 gives scale 0, and 4320 gives 20, above the 10 that message_scale itself may hold.
  for (Vector2 size : {Vector2{0, 0}, Vector2{1, 1}, Vector2{7680, 4320}}) {
    host->SetScreen(size);
    const auto calls = Frame();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4].Number("yScale"), static_cast<float>(size.Y) * 5.0f / 1080.0f);
  }
}
