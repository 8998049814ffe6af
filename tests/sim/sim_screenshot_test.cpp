// Pictures are the frame itself: the text's pixels lie where the layout puts
// it, for the canvas text and for the overlay window.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/simulated_host.h"
#include "runner.h"
#include "scenario.h"
#include "sim_harness.h"

namespace {

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
  bool Empty() const { return right < left; }
};

// The bounding box of the near-white pixels: the message text on the dark
// backdrop.
Box InkBox(const std::filesystem::path& png, int& width, int& height) {
  int channels = 0;
  stbi_uc* pixels = stbi_load(png.string().c_str(), &width, &height, &channels, 4);
  Box box{width, height, -1, -1};
  if (!pixels) {
    ADD_FAILURE() << "cannot read " << png << ": " << stbi_failure_reason();
    return box;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const stbi_uc* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
      if (pixel[0] > 160 && pixel[1] > 160 && pixel[2] > 160) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
    }
  }
  stbi_image_free(pixels);
  return box;
}

TEST(ScreenshotTest, TextPixelsLieInTheLayoutsBox) {
  struct Case {
    const char* method;
    const char* setup;
  };
  // Default: text 80 pixels high (scale 5 at 1080), centred on (960, 399.6).
  // NewDefault: the overlay's text box has its top on row 359 and is as high.
  const Case cases[] = {
      {"Default", ""},
      {"NewDefault", "> display_message_method NewDefault\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    TemporaryFolder pictures;
    const std::string scenario = std::string(c.setup) +
                                 "> goal_messages Drink some water!\n"
                                 "state mode online\nwait 1.5\nevent countdown\nevent goal\n"
                                 "wait 0.5\nshot goal.png\n";
    const PlayedScenario played = PlayScenarioText(scenario, false, pictures.Path());
    ASSERT_TRUE(played.ok) << played.error;
    const std::vector<JsonValue> shown = played.NewMessages(played.StepIndex("event goal"));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0]["method"].text, c.method);
    const JsonValue& rect = shown[0]["rect"];
    const double left = rect["x"].number;
    const double top = rect["y"].number;
    const double right = left + rect["width"].number;
    const double bottom = top + rect["height"].number;
    EXPECT_NEAR((left + right) / 2.0, 960.0, 1.0);
    EXPECT_NEAR((top + bottom) / 2.0, 399.6, 1.0);
    EXPECT_NEAR(bottom - top, 80.0, 0.5);

    int width = 0;
    int height = 0;
    const Box ink = InkBox(pictures.Path() / "goal.png", width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    ASSERT_FALSE(ink.Empty()) << "no text in the picture";
    // The glyphs sit inside the text's box, fill most of its width, and are
    // centred in it as the layout centres the box on the screen.
    EXPECT_GE(ink.left, left - 1.0);
    EXPECT_LE(ink.right, right + 1.0);
    EXPECT_GE(ink.top, top - 1.0);
    EXPECT_LE(ink.bottom, bottom + 1.0);
    EXPECT_GT(ink.right - ink.left, 0.9 * (right - left));
    EXPECT_GT(ink.bottom - ink.top, 0.5 * (bottom - top));
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 960.0, 4.0);
  }
}

// The toast, the bell and the chat box are drawn by the host, in their
// corners, and only while they show.
TEST(ScreenshotTest, ToastsAndChatLinesAppearWhereTheTranscriptSays) {
  TemporaryFolder pictures;
  const std::string scenario =
      "wait 1.5\n> display_message_method Notification\nwait 0.1\nshot toast.png\n"
      "> display_message_method Chat\nwait 1.5\nshot chat.png\n";
  const PlayedScenario played = PlayScenarioText(scenario, false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  const std::vector<JsonValue> shown = played.NewMessages(0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["method"].text, "Notification");
  EXPECT_EQ(shown[1]["method"].text, "Chat");

  int width = 0;
  int height = 0;
  const Box toastInk = InkBox(pictures.Path() / "toast.png", width, height);
  const JsonValue& toast = shown[0]["rect"];
  ASSERT_FALSE(toastInk.Empty());
  EXPECT_GE(toastInk.left, toast["x"].number);
  EXPECT_LE(toastInk.right, toast["x"].number + toast["width"].number);
  EXPECT_GE(toastInk.top, toast["y"].number);
  EXPECT_LE(toastInk.bottom, toast["y"].number + toast["height"].number);

  // A second later the toast has gone and only the chat line shows.
  const Box chatInk = InkBox(pictures.Path() / "chat.png", width, height);
  const JsonValue& chat = shown[1]["rect"];
  ASSERT_FALSE(chatInk.Empty());
  EXPECT_GE(chatInk.left, chat["x"].number);
  EXPECT_LE(chatInk.right, chat["x"].number + chat["width"].number);
  EXPECT_LE(chatInk.bottom, chat["y"].number + chat["height"].number);
  EXPECT_LT(chatInk.right, width / 2);
}

}  // namespace

namespace {

// --preview: "Example text!" by each method in turn with the scenario's
// settings, one picture each, and the on-screen ones sized by the scale;
// then each of the player's reminders by their method, one picture each.
TEST(ScreenshotTest, PreviewShowsTheExampleByEachMethodWithTheSettings) {
  TemporaryFolder pictures;
  const PlayedScenario played = PlayScenarioText("> message_scale 3\n> message_position_y 0.2\n",
                                                 false, pictures.Path(), true);
  ASSERT_TRUE(played.ok) << played.error;
  const int reminders = played.StepIndex("preview: event countdown");
  ASSERT_GE(reminders, 0);
  const std::vector<JsonValue> shown = played.NewMessages(0, reminders);
  const std::vector<std::string> methods = {"Default", "NewDefault", "Notification", "Chat"};
  ASSERT_EQ(shown.size(), methods.size());
  for (std::size_t i = 0; i < methods.size(); ++i) {
    SCOPED_TRACE(methods[i]);
    EXPECT_EQ(shown[i]["method"].text, methods[i]);
    EXPECT_EQ(shown[i]["text"].text, "Example text!");
    int width = 0;
    int height = 0;
    const Box ink = InkBox(pictures.Path() / ("preview-" + methods[i] + ".png"), width, height);
    EXPECT_FALSE(ink.Empty());
    if (i < 2) {
      const JsonValue& rect = shown[i]["rect"];
      EXPECT_NEAR(rect["height"].number, 48.0, 0.5);
      EXPECT_NEAR(rect["y"].number + rect["height"].number / 2.0, 216.0, 1.0);
      EXPECT_GE(ink.top, rect["y"].number - 1.0);
      EXPECT_LE(ink.bottom, rect["y"].number + rect["height"].number + 1.0);
    }
  }
  int width = 0;
  int height = 0;
  EXPECT_FALSE(InkBox(pictures.Path() / "preview-settings.png", width, height).Empty())
      << "and the settings page";
  const std::vector<JsonValue> own = played.NewMessages(reminders);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Drink some water!", "preview-goal-1.png"},
      {"Check your posture!", "preview-goal-2.png"},
      {"Do some push-ups!", "preview-match-end-1.png"},
      {"Do some sit-ups!", "preview-match-end-2.png"}};
  ASSERT_EQ(own.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].second);
    EXPECT_EQ(own[i]["method"].text, "Default");
    EXPECT_EQ(own[i]["text"].text, expected[i].first);
    EXPECT_NEAR(own[i]["rect"]["height"].number, 48.0, 0.5) << "with the scenario's scale";
    EXPECT_FALSE(InkBox(pictures.Path() / expected[i].second, width, height).Empty());
  }
}

}  // namespace

namespace {

// A message far longer than any box is cut at the box's edge, in the
// transcript and in the picture, and never overflows a draw list.
TEST(ScreenshotTest, VeryLongMessagesAreCutAtTheirBoxes) {
  TemporaryFolder pictures;
  const std::string scenario = "> goal_messages " + std::string(50000, 'W') +
                               "\nstate mode online\nwait 1.5\nevent countdown\n"
                               "> display_message_method Chat\nevent goal\n"
                               "> display_message_method Notification\nevent goal\n"
                               "wait 0.1\nshot long.png\n";
  const PlayedScenario played = PlayScenarioText(scenario, false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  const std::vector<JsonValue> shown = played.NewMessages(played.StepIndex("event goal"));
  ASSERT_EQ(shown.size(), 3u) << "the chat line, the example toast and the goal's toast";
  EXPECT_EQ(shown[0]["method"].text, "Chat");
  EXPECT_LE(shown[0]["rect"]["width"].number, 460.0);

  int width = 0;
  int height = 0;
  const Box ink = InkBox(pictures.Path() / "long.png", width, height);
  ASSERT_FALSE(ink.Empty());
  double lowest = 0.0;
  for (const JsonValue& message : shown) {
    lowest = std::max(lowest, message["rect"]["y"].number + message["rect"]["height"].number);
  }
  EXPECT_LE(ink.bottom, lowest) << "the text stays inside its chat row and toasts";
}

// A list past 16,400 characters fills a draw list past 65536 vertices,
// which the game's renderer draws: so does this host, by the settings page's
// text box and by the canvas at a small size, and the text's pixels are
// there.
TEST(ScreenshotTest, DrawListsPastSixtyFiveThousandVerticesAreDrawn) {
  TemporaryFolder pictures;
  const std::string list(17000, 'W');
  const std::string scenario = "> goal_messages " + list +
                               "\n> message_scale 0.3\nstate mode online\nwait 1.5\n"
                               "event countdown\nsettings shot page.png\nevent goal\nwait 0.1\n"
                               "shot canvas.png\n";
  const PlayedScenario played = PlayScenarioText(scenario, false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  for (const char* picture : {"page.png", "canvas.png"}) {
    SCOPED_TRACE(picture);
    int width = 0;
    int height = 0;
    const Box ink = InkBox(pictures.Path() / picture, width, height);
    EXPECT_FALSE(ink.Empty());
  }
}

}  // namespace

namespace {

// The settings page as pictured: every live control's label has text pixels
// inside the box Dear ImGui laid it out in, and a greyed one is dimmer.
TEST(ScreenshotTest, TheSettingsPageDrawsItsLabels) {
  TemporaryFolder pictures;
  host::HostOptions options;
  options.modulePath = ModulePath();
  options.configFile = pictures.Path() / "config.cfg";
  host::SimulatedHost host(options);
  sim::Runner runner(host, pictures.Path());
  sim::Scenario scenario;
  sim::ScenarioError bad;
  std::istringstream text(
      "wait 1.5\n> display_message_method Chat\nwait 1.5\nsettings shot page.png\n");
  ASSERT_TRUE(sim::ParseScenario(text, scenario, bad)) << bad.reason;
  std::string error;
  ASSERT_TRUE(runner.Play(scenario, error)) << error;
  const std::vector<host::DrawnControl> drawn = host.Settings().LastDrawn();
  ASSERT_GE(drawn.size(), 15u);

  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load((pictures.Path() / "page.png").string().c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  // The brightest channel sum and the count of bright pixels in a box.
  const auto ink = [&](const host::DrawnControl& control, int& brightest) {
    int count = 0;
    brightest = 0;
    for (int y = static_cast<int>(control.minY); y < static_cast<int>(control.maxY); ++y) {
      for (int x = static_cast<int>(control.minX); x < static_cast<int>(control.maxX); ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const stbi_uc* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
        const int sum = pixel[0] + pixel[1] + pixel[2];
        brightest = std::max(brightest, sum);
        if (sum > 3 * 200) ++count;
      }
    }
    return count;
  };
  int greyed = 0;
  for (const host::DrawnControl& control : drawn) {
    SCOPED_TRACE(control.label);
    EXPECT_GT(control.maxX - control.minX, 10.0f);
    int brightest = 0;
    const int bright = ink(control, brightest);
    if (control.live) {
      EXPECT_GT(bright, 10) << "no text pixels in its box";
    } else {
      ++greyed;
      EXPECT_EQ(bright, 0) << "greyed text is dim";
      EXPECT_GT(brightest, 3 * 60) << "but drawn";
    }
  }
  EXPECT_EQ(greyed, 5) << "the layout, with the chat method";
  stbi_image_free(pixels);
}

// A text wider than the screen by NewDefault is cut where Dear ImGui keeps
// the window, inside the display: the transcript's visible part ends where
// the picture's ink does, not at the text's own far end.
TEST(ScreenshotTest, TheVisiblePartOfAWideOverlayTextIsWhatThePictureShows) {
  TemporaryFolder pictures;
  const PlayedScenario played = PlayScenarioText(
      "state mode online\nevent countdown\nwait 1.5\n> goal_messages " + std::string(60, 'W') +
          "\n> display_message_method NewDefault\nwait 1.5\nevent goal\nwait 0.5\nshot wide.png\n",
      false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  // The window fits its size to the text a frame late: the last view before
  // the picture is the one it shows.
  JsonValue message;
  for (const PlayedScenario::Record* record :
       played.Lines(played.StepIndex("event goal"), played.StepIndex("shot wide.png"))) {
    if (record->validJson && record->json.Has("screen") && record->json["screen"].Has("text")) {
      message = record->json["screen"];
    }
  }
  ASSERT_EQ(message["method"].text, "NewDefault");
  EXPECT_LT(message["rect"]["x"].number, 0.0);
  EXPECT_GT(message["rect"]["x"].number + message["rect"]["width"].number, 1920.0);
  const JsonValue& part = message["shown"];
  EXPECT_EQ(part["x"].number, 0.0);
  const double right = part["x"].number + part["width"].number;
  EXPECT_EQ(message["cut"].text,
            "cut at the overlay's edge: the overlay never reaches past the screen");

  int width = 0;
  int height = 0;
  const Box ink = InkBox(pictures.Path() / "wide.png", width, height);
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(ink.left, 0);
  // Within a glyph's anti-aliased edge of the part the transcript gives.
  EXPECT_NEAR(ink.right, right, 2.0);
}

// On the smallest screen the page fits: no control's label runs past the
// window, a slider's value lies clear of its handle's track, and the toasts
// the game shows go under the window, not over its title bar.
TEST(ScreenshotTest, TheSettingsPageFitsAt800x600AndStaysOnTop) {
  TemporaryFolder pictures;
  host::HostOptions options;
  options.modulePath = ModulePath();
  options.configFile = pictures.Path() / "config.cfg";
  host::SimulatedHost host(options);
  sim::Runner runner(host, pictures.Path());
  sim::Scenario scenario;
  sim::ScenarioError bad;
  std::istringstream text(
      "screen 800x600\nwait 1.5\nstate mode online\nevent countdown\n"
      "> display_message_method Notification\nevent goal\nsettings shot page.png\n");
  ASSERT_TRUE(sim::ParseScenario(text, scenario, bad)) << bad.reason;
  std::string error;
  ASSERT_TRUE(runner.Play(scenario, error)) << error;

  // The window spans 60 to 740 across; its content ends a padding earlier.
  constexpr float kWindowRight = 740.0f - 8.0f;
  int sliders = 0;
  for (const host::DrawnControl& control : host.Settings().LastDrawn()) {
    SCOPED_TRACE(control.label);
    EXPECT_LE(control.maxX, kWindowRight) << "the label is cut";
    if (control.kind != host::SettingsKind::FloatSlider &&
        control.kind != host::SettingsKind::IntSlider) {
      continue;
    }
    ++sliders;
    EXPECT_GE(control.valueMinX, control.trackMaxX) << "the handle can cover the value";
    EXPECT_GT(control.valueMaxX, control.valueMinX);
  }
  EXPECT_EQ(sliders, 5);

  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load((pictures.Path() / "page.png").string().c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  const auto at = [&](int x, int y) {
    const stbi_uc* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
    return std::array<int, 3>{pixel[0], pixel[1], pixel[2]};
  };
  // The title bar, on a row clear of its title's text: the same colour under
  // the toasts (from x 486) as away from them.
  const int row = 63;
  for (int x = 500; x < 740; x += 20) {
    EXPECT_EQ(at(x, row), at(480, row)) << "x " << x;
  }
  stbi_image_free(pixels);
}

// Pixels clearly darker than the backdrop (about 26, 33, 46): only a shadow
// makes them.
int ShadowPixels(const std::filesystem::path& png) {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load(png.string().c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    ADD_FAILURE() << "cannot read " << png;
    return 0;
  }
  int count = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const stbi_uc* pixel = pixels + i * 4;
    if (pixel[0] < 12 && pixel[1] < 16 && pixel[2] < 24) ++count;
  }
  stbi_image_free(pixels);
  return count;
}

// The picture shows what the plugin asked for: the canvas text with the drop
// shadow DrawString asks for, and after a resize the frame at the new size.
TEST(ScreenshotTest, PicturesShowTheShadowAndTheFrameAfterAResize) {
  TemporaryFolder pictures;
  const PlayedScenario played = PlayScenarioText(
      "> goal_messages Drink some water!\nstate mode online\nwait 1.5\nevent countdown\n"
      "event goal\nwait 0.5\nshot before.png\nscreen 800x600\nshot after.png\n",
      false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  EXPECT_GT(ShadowPixels(pictures.Path() / "before.png"), 100);

  int width = 0;
  int height = 0;
  const Box ink = InkBox(pictures.Path() / "after.png", width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  ASSERT_FALSE(ink.Empty());
  // Laid out anew on the smaller screen: centred on 400, with 600 / 1080 of
  // the height it had.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 400.0, 4.0);
  EXPECT_LT(ink.bottom - ink.top, 50);
}

}  // namespace
