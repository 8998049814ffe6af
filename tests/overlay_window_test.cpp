#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "host_fixture.h"

namespace {

class OverlayWindow : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    MakeReady();
    Set("display_message_method", "NewDefault");
    host->Advance(1.0);  // let the example text clear
  }

  // Shows a text and draws frames until the new window has been measured.
  void Show(const std::string& text) {
    Plugin().currentMessage = text;
    host->RenderFrame();
    host->RenderFrame();
  }

  ImGuiWindow* Window() {
    host->Interface().MakeCurrent();
    return ImGui::FindWindowByName("tallowmere");
  }

  // The text's size as Dear ImGui measures it in the host's context with
  // the overlay font pushed: the ground truth, whatever the library version.
  ImVec2 Measure(const std::string& text) {
    host->Interface().BeginFrame(1920, 1080, 1.0f / 60.0f);
    ImGui::Begin("measure");
    ImFont* font = Plugin().overlayFont;
    if (font) ImGui::PushFont(font);
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false);
    if (font) ImGui::PopFont();
    ImGui::End();
    host->Interface().EndFrame();
    return size;
  }
};

}  // namespace

TEST_F(OverlayWindow, DefaultLayoutCentresEightyPixelTextOnRow359) {
  Show("Drink some water!");
  ImFont* font = Plugin().overlayFont;
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Scale, 5.0f * 0.22222222f);
  const ImVec2 size = Measure("Drink some water!");
  EXPECT_NEAR(size.y, 80.0f, 0.001f);

  ImGuiWindow* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Pos.y, 359.0f) << "1080 x 0.37 - 40 = 359.6, cut toward zero";
  EXPECT_EQ(window->Pos.x, std::trunc(1920.0f * 0.5f - size.x * 0.5f));
  // Exactly the plugin's flags, and NoMove, which Dear ImGui adds itself to a
  // window that takes no input.
  EXPECT_EQ(window->Flags, 791275 | ImGuiWindowFlags_NoMove);
  EXPECT_TRUE(host->LastOverlay().visible);
  // The text starts at the window's own corner, not inset by its padding.
  EXPECT_GE(host->LastOverlay().minY, 359.0f);
  EXPECT_LE(host->LastOverlay().maxY, 359.0f + 80.0f);
}

TEST_F(OverlayWindow, FirstFrameOfTheNewWindowIsHidden) {
  // A host whose interface has never seen the window.
  host = std::make_unique<host::SimulatedHost>(Options());
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  MakeReady();
  Set("display_message_method", "NewDefault");
  host->RenderFrame();
  EXPECT_TRUE(host->LastOverlay().drawn);
  EXPECT_FALSE(host->LastOverlay().visible);
  host->RenderFrame();
  EXPECT_TRUE(host->LastOverlay().visible);
}

TEST_F(OverlayWindow, ScaleFollowsTheSettingEvenDownToZero) {
  Set("message_scale", "4.5");
  Show("Stretch!");
  EXPECT_FLOAT_EQ(Plugin().overlayFont->Scale, 1.0f);
  EXPECT_NEAR(Measure("Stretch!").y, 72.0f, 0.001f);

  // Dear ImGui asserts on a zero font scale; the smallest text is one pixel.
  Set("message_scale", "0");
  Show("Stretch!");
  EXPECT_FLOAT_EQ(Plugin().overlayFont->Scale, 1.0f / 72.0f);
  EXPECT_NEAR(Measure("Stretch!").y, 1.0f, 0.001f);
}

TEST_F(OverlayWindow, TextIsDrawnVerbatim) {
  // One quad per visible glyph: a format or "##" interpretation would change
  // how many glyphs are drawn.
  struct VerbatimCase {
    const char* text;
    int glyphs;
  };
  for (const VerbatimCase& c :
       {VerbatimCase{"100% done", 8}, VerbatimCase{"a##b", 4}, VerbatimCase{"%s%d%n", 6}}) {
    SCOPED_TRACE(c.text);
    Show(c.text);
    EXPECT_EQ(Window()->DrawList->VtxBuffer.Size, 4 * c.glyphs);
  }
}

// Dear ImGui's text log stops a line at a NUL, but the window draws on past
// it: what the host says the overlay shows is all of it, the NUL included
// (drawn as the fallback glyph), on every line.
TEST_F(OverlayWindow, TheCapturedTextGoesOnPastANul) {
  using namespace std::string_literals;
  struct Case {
    std::string shown;
    std::string captured;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"cut\0here"s, "cut\0here"s},
      {"\0starts"s, "\0starts"s},
      {"two\nb\0c  d \u00e9\n\0"s, "two\nb\0c  d \u00e9\n\0"s},
      // Past the first NUL of a line a character without a glyph, a second
      // NUL among them, reads as it is drawn.
      {"a\0b\0c"s, "a\0b?c"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captured);
    Show(c.shown);
    EXPECT_EQ(host->LastOverlay().text, c.captured);
  }
}

TEST_F(OverlayWindow, AnchorsAndLineBreaksPlaceTheWholeBlock) {
  Set("message_position_x", "1");
  Set("message_position_y", "1");
  Set("message_anchor_x", "0");
  Set("message_anchor_y", "0");
  Show("Off screen");
  EXPECT_EQ(Window()->Pos.x, 1920.0f) << "not clamped to the display";
  EXPECT_EQ(Window()->Pos.y, 1080.0f);

  Set("message_position_x", "0.5");
  Set("message_position_y", "0.37");
  Set("message_anchor_x", "0.5");
  Set("message_anchor_y", "0.5");
  Show("Two\nlines");
  const ImVec2 size = Measure("Two\nlines");
  EXPECT_NEAR(size.y, 160.0f, 0.001f);
  EXPECT_EQ(Window()->Pos.y, std::trunc(1080.0f * 0.37f - 80.0f));
}

TEST_F(OverlayWindow, WithoutTheFontUsesTheHostFontUntilItArrives) {
  host = std::make_unique<host::SimulatedHost>(Options());
  host->Interface().HoldFontRequests(true);
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  MakeReady();
  Set("display_message_method", "NewDefault");
  Show("Stretch!");
  EXPECT_EQ(Plugin().overlayFont, nullptr);
  const float hostFontSize = ImGui::GetIO().Fonts->Fonts[0]->FontSize;
  EXPECT_EQ(Window()->DrawList->VtxBuffer.Size > 0, true);
  EXPECT_LE(host->LastOverlay().maxY - host->LastOverlay().minY, hostFontSize);
  Set("message_scale", "10");
  Show("Stretch!");
  EXPECT_LE(host->LastOverlay().maxY - host->LastOverlay().minY, hostFontSize)
      << "the scale has no effect without the font";

  host->Interface().HoldFontRequests(false);
  Show("Stretch!");
  ASSERT_NE(Plugin().overlayFont, nullptr) << "found on the first frame it exists";
  EXPECT_GT(host->LastOverlay().maxY - host->LastOverlay().minY, 100.0f);
  const std::size_t mark = Mark();
  Show("Stretch!");
  EXPECT_TRUE(Calls("GetFont", mark).empty()) << "the cached font is not looked up again";
}

TEST_F(OverlayWindow, AnswersTheHostsWindowQueries) {
  Show("Stretch!");
  auto* window = host->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->WindowName(), "tallowmere");
  EXPECT_EQ(window->WindowTitle(), "tallowmere");
  EXPECT_FALSE(window->CapturesInput());
  EXPECT_FALSE(window->IsOverlayActive());
  // The host's Dear ImGui wanting the mouse or the keyboard (a host window
  // under the cursor, a text field in focus) is what the answer follows.
  struct Wants {
    bool mouse;
    bool keyboard;
  };
  for (const Wants& wants : {Wants{true, false}, Wants{false, true}, Wants{true, true}}) {
    SCOPED_TRACE(::testing::Message()
                 << "mouse " << wants.mouse << ", keyboard " << wants.keyboard);
    host->Interface().MakeCurrent();
    ImGui::GetIO().WantCaptureMouse = wants.mouse;
    ImGui::GetIO().WantCaptureKeyboard = wants.keyboard;
    EXPECT_TRUE(window->CapturesInput());
  }
  ImGui::GetIO().WantCaptureMouse = false;
  ImGui::GetIO().WantCaptureKeyboard = false;
  EXPECT_FALSE(window->CapturesInput());
  Set("display_message_method", "Default");
  EXPECT_FALSE(host->IsWindowOpen());
}

// The build hands the fetched font to the host of every configuration, in
// the data folder beside the module, and the overlay is drawn in it.
TEST_F(OverlayWindow, DrawnInTheGamesFontWhenItWasFetched) {
  Show("Stretch!");
  ASSERT_NE(Plugin().overlayFont, nullptr);
  const std::string loaded = Plugin().overlayFont->GetDebugName();
  if (!TALLOWMERE_OVERLAY_FONT_FETCHED) {
    EXPECT_EQ(loaded.rfind("DejaVuSans-Bold.ttf", 0), 0u) << loaded;
    GTEST_SKIP() << "Ubuntu-Bold.ttf was not fetched (scripts/fetch-overlay-font.sh)";
  }
  EXPECT_EQ(loaded.rfind("Ubuntu-Bold.ttf", 0), 0u) << loaded;
}

// The host loads the game's overlay font from its fonts folder when it is
// there, and stands a bold font of the same kind in when it is not; no
// request reaches outside the folder.
TEST(OverlayFontLookup, FontsFolderFirstThenTheStandIn) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tallowmere-fonts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  host::HostOptions options;
  options.modulePath = TALLOWMERE_MODULE_PATH;
  options.fontsFolder = folder;
  host::SimulatedHost host(options);

  const std::filesystem::path standIn = host.Interface().FindFontFile("Ubuntu-Bold.ttf");
  EXPECT_EQ(standIn.filename(), "DejaVuSans-Bold.ttf");
  std::ofstream(folder / "Ubuntu-Bold.ttf") << "a font";
  EXPECT_EQ(host.Interface().FindFontFile("Ubuntu-Bold.ttf"), folder / "Ubuntu-Bold.ttf");
  EXPECT_TRUE(host.Interface().FindFontFile("../Ubuntu-Bold.ttf").empty());
  EXPECT_TRUE(host.Interface().FindFontFile("Ubuntu-Regular.ttf").empty()) << "no stand-in";
  std::filesystem::remove_all(folder);
}

// The measurement is kept while the text, the font and its size stay the
// same. A preview dragged from one text size to another shows the same
// example text, so the size alone must measure it anew.
TEST_F(OverlayWindow, ATextSizeDraggedOverTheSamePreviewMeasuresItAnew) {
  Set("message_scale", "3");
  host->RenderFrame();
  host->RenderFrame();
  const std::string preview = host->LastOverlay().text;
  ASSERT_FALSE(preview.empty()) << "changing the size previews it";
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->Pos.y, 375.0f) << "1080 x 0.37 - 48 / 2 = 375.6";

  Set("message_scale", "6");
  host->RenderFrame();
  host->RenderFrame();
  ASSERT_EQ(host->LastOverlay().text, preview);
  EXPECT_EQ(Window()->Pos.y, 351.0f) << "1080 x 0.37 - 96 / 2 = 351.6";
}
