// Reminders over a picture of the player's game: drawn over it in every
// picture, and measured for contrast against it where the game draws plain
// text, on small backdrops whose figures are known exactly.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backdrop.h"
#include "host/simulated_host.h"
#include "runner.h"
#include "scenario.h"
#include "sim_harness.h"
#include "timeline.h"
#include "transcript.h"

namespace {

// A 64x36 picture (the screen's shape, scaled by 30 to 1920x1080), grey
// `left` left of column `split` and grey `right` from it on.
std::filesystem::path WritePicture(const std::filesystem::path& file, std::uint8_t left,
                                   std::uint8_t right, int split = 64) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) pixels.insert(pixels.end(), 3, x < split ? left : right);
  }
  EXPECT_NE(stbi_write_png(file.c_str(), 64, 36, 3, pixels.data(), 64 * 3), 0);
  return file;
}

class BackdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostOptions options;
    options.modulePath = ModulePath();
    options.configFile = folder_.Path() / "config.cfg";
    host_ = std::make_unique<host::SimulatedHost>(options);
    runner_ = std::make_unique<sim::Runner>(*host_, folder_.Path());
    printer_ = std::make_unique<sim::TimelinePrinter>(timeline_);
    writer_ = std::make_unique<sim::TranscriptWriter>(transcript_, false);
    runner_->AddObserver(*printer_);
    runner_->AddObserver(*writer_);
  }

  std::shared_ptr<sim::Backdrop> Picture(const std::string& name, std::uint8_t left,
                                         std::uint8_t right, int split = 64) {
    std::string error;
    auto backdrop =
        sim::Backdrop::Read(WritePicture(folder_.Path() / name, left, right, split), name, error);
    EXPECT_NE(backdrop, nullptr) << error;
    return backdrop;
  }

  // Plays `text` and ends the run; the timeline.
  std::string Play(const std::string& text) {
    std::istringstream input(text);
    sim::Scenario scenario;
    sim::ScenarioError bad;
    EXPECT_TRUE(sim::ParseScenario(input, scenario, bad)) << bad.line << ": " << bad.reason;
    std::string error;
    EXPECT_TRUE(runner_->Play(scenario, error)) << error;
    EXPECT_TRUE(runner_->Finish(error)) << error;
    return timeline_.str();
  }

  void Reset() {
    runner_.reset();
    printer_.reset();
    writer_.reset();
    host_.reset();
    timeline_.str("");
    transcript_.str("");
    SetUp();
  }

  TemporaryFolder folder_;
  std::ostringstream timeline_;
  std::ostringstream transcript_;
  std::unique_ptr<host::SimulatedHost> host_;
  std::unique_ptr<sim::Runner> runner_;
  std::unique_ptr<sim::TimelinePrinter> printer_;
  std::unique_ptr<sim::TranscriptWriter> writer_;
};

// A goal in a real match, its one reminder "Drink some water!" (17
// characters, some 650 pixels wide at the default size), by `method`, with
// `settings` typed first.
std::string Goal(const std::string& method, const std::string& settings = "") {
  return "> goal_messages Drink some water!\n> display_message_method " + method + "\n" + settings +
         "state mode online\nwait 1.5\nevent countdown\nwait 1\nevent goal\nwait 4.5\n";
}

TEST_F(BackdropTest, ContrastIsMeasuredOverTheGlyphs) {
  struct Case {
    const char* name;
    std::uint8_t left, right;
    int split;
    std::string play;
    const char* line;
  };
  const Case cases[] = {
      // White text on white: the default reminder vanishes, and says so.
      {"Default on white", 255, 255, 64, Goal("Default"),
       "over the backdrop: contrast 1:1 at its worst, 1:1 typical; 3:1 is the least for text "
       "this large: hard to read"},
      {"NewDefault on white", 255, 255, 64, Goal("NewDefault"),
       "over the backdrop: contrast 1:1 at its worst, 1:1 typical; 3:1 is the least for text "
       "this large: hard to read"},
      {"Default on black", 0, 0, 64, Goal("Default"),
       "over the backdrop: contrast 21:1 at its worst, 21:1 typical; 3:1 is the least for text "
       "this large\n"},
      {"NewDefault on black", 0, 0, 64, Goal("NewDefault"),
       "over the backdrop: contrast 21:1 at its worst, 21:1 typical; 3:1 is the least for text "
       "this large\n"},
      // Half white (left of the middle), half black. A reminder across the
      // middle is 1:1 at its worst wherever it sits; what is typical of it
      // is the side most of its glyphs are over: centred at 45 % of the
      // width, some 450 of its 650 pixels are over white; at 55 %, over
      // black.
      {"across the middle, mostly over white", 255, 0, 32,
       Goal("Default", "> message_position_x 0.45\n"),
       "over the backdrop: contrast 1:1 at its worst, 1:1 typical; 3:1 is the least for text "
       "this large: hard to read"},
      {"across the middle, mostly over black", 255, 0, 32,
       Goal("Default", "> message_position_x 0.55\n"),
       "over the backdrop: contrast 1:1 at its worst, 21:1 typical; 3:1 is the least for text "
       "this large: parts of it are hard to read"},
      // Grey 128 reads 3.9:1 under white: enough for large text, not for
      // small. At message_scale 1 the canvas's text is 16 pixels tall.
      {"mid-grey, large", 128, 128, 64, Goal("Default"),
       "over the backdrop: contrast 3.9:1 at its worst, 3.9:1 typical; 3:1 is the least for text "
       "this large\n"},
      {"mid-grey, small", 128, 128, 64, Goal("Default", "> message_scale 1\n"),
       "over the backdrop: contrast 3.9:1 at its worst, 3.9:1 typical; 4.5:1 is the least for "
       "text this large: hard to read"},
      // The overlay's font is bold: large from 18.7 pixels on, 16 x 1.2 =
      // 19.2 here, where the canvas's regular text would need 24.
      {"mid-grey, small but bold", 128, 128, 64, Goal("NewDefault", "> message_scale 1.2\n"),
       "over the backdrop: contrast 3.9:1 at its worst, 3.9:1 typical; 3:1 is the least for text "
       "this large\n"},
      // Toasts and chat lines sit on the host's own panels.
      {"Notification", 255, 255, 64, Goal("Notification"),
       "on the host's own panel: its contrast is the host's, not measured here"},
      {"Chat", 255, 255, 64, Goal("Chat"),
       "on the host's own panel: its contrast is the host's, not measured here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    runner_->UseBackdrop(Picture("backdrop.png", c.left, c.right, c.split));
    const std::string timeline = Play(c.play);
    EXPECT_NE(timeline.find("sees \"Drink some water!\""), std::string::npos) << timeline;
    EXPECT_NE(timeline.find(c.line), std::string::npos) << timeline;
  }
}

// The transcript has the figures and the least as fields of their own.
TEST_F(BackdropTest, TheTranscriptGivesTheFiguresAndTheLeast) {
  runner_->UseBackdrop(Picture("white.png", 255, 255));
  Play(Goal("Default") + "> display_message_method Chat\nwait 1\nevent goal\nwait 1\n");
  const std::string transcript = transcript_.str();
  EXPECT_NE(transcript.find("\"method\": \"Default\", \"rect\": {"), std::string::npos);
  EXPECT_NE(transcript.find("\"contrast\": {\"worst\": 1, \"typical\": 1, \"least\": 3, "
                            "\"hardToRead\": true}"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("\"method\": \"Chat\", \"rect\": {"), std::string::npos);
  EXPECT_NE(transcript.find("\"contrast\": {\"hostsPanel\": true}"), std::string::npos)
      << transcript;
}

// Over a backdrop nobody chose (the test card a preview falls back to) the
// figures stand, true of that picture, but no verdict is given: not in the
// timeline's words, not in the transcript. Chosen, the same picture gets one.
TEST_F(BackdropTest, OverABackdropNobodyChoseNoVerdictIsGiven) {
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "chosen" : "fallen back to");
    Reset();
    runner_->UseBackdrop(Picture("white.png", 255, 255), chosen);
    const std::string timeline = Play(Goal("NewDefault"));
    const std::string figures =
        "over the backdrop: contrast 1:1 at its worst, 1:1 typical; 3:1 is the least for text "
        "this large";
    EXPECT_NE(timeline.find(figures + (chosen ? ": hard to read\n" : "\n")), std::string::npos)
        << timeline;
    const std::string transcript = transcript_.str();
    EXPECT_EQ(transcript.find("hardToRead") != std::string::npos, chosen) << transcript;
    if (chosen) {
      EXPECT_NE(transcript.find("\"hardToRead\": true"), std::string::npos);
    }
    EXPECT_NE(transcript.find("\"contrast\": {\"worst\": 1, \"typical\": 1, \"least\": 3"),
              std::string::npos)
        << transcript;
  }
}

// Without a backdrop nothing is measured, and nothing is said of it.
TEST_F(BackdropTest, WithoutOneTimelinesAndTranscriptsStayAsTheyWere) {
  const std::string timeline = Play(Goal("Default") + Goal("Notification"));
  EXPECT_NE(timeline.find("sees \"Drink some water!\" by Default"), std::string::npos);
  EXPECT_EQ(timeline.find("backdrop"), std::string::npos) << timeline;
  EXPECT_EQ(transcript_.str().find("contrast"), std::string::npos);
}

TEST_F(BackdropTest, AStepSetsItAndTheTimelineSaysHowItIsShown) {
  std::map<std::string, std::shared_ptr<sim::Backdrop>> steps;
  steps["grey shot.png"] = Picture("grey shot.png", 128, 128);
  runner_->SetStepBackdrops(steps);
  const std::string timeline = Play("backdrop grey shot.png  # a screenshot\n" + Goal("Default") +
                                    "screen 1280x720\nshot small.png\n");
  const char* const expected[] = {
      "backdrop grey shot.png\n",
      "backdrop: 'grey shot.png', a 64x36 PNG, scaled by 30 to 1920x1080\n",
      "contrast 3.9:1 at its worst",
      // Scaled anew for the new screen size, when a picture needs it.
      "backdrop: 'grey shot.png', a 64x36 PNG, scaled by 20 to 1280x720\n",
  };
  for (const char* part : expected) {
    EXPECT_NE(timeline.find(part), std::string::npos) << part << "\nin\n" << timeline;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* picture =
      stbi_load((folder_.Path() / "small.png").c_str(), &width, &height, &channels, 3);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  // A corner is the backdrop's grey, not the host's flat blue.
  EXPECT_EQ(picture[0], 128);
  EXPECT_EQ(picture[1], 128);
  EXPECT_EQ(picture[2], 128);
  stbi_image_free(picture);
}

TEST(BackdropDescription, SaysHowThePictureCoversTheScreen) {
  TemporaryFolder folder;
  struct Case {
    int width, height;
    Vector2 screen;
    const char* how;
  };
  const Case cases[] = {
      {64, 36, {64, 36}, "a 64x36 PNG, the screen's size: shown as it is"},
      {64, 36, {32, 18}, "a 64x36 PNG, scaled by 0.5 to 32x18"},
      {64,
       36,
       {64, 20},
       "a 64x36 PNG, larger than the 64x20 screen, and cropped to its middle: "
       "8 rows off the top, 8 off the bottom"},
      {40,
       40,
       {64, 36},
       "a 40x40 PNG, scaled by 1.6 to 64x64 to cover the 64x36 screen, and "
       "cropped to its middle: 14 rows off the top, 14 off the bottom"},
      {30,
       10,
       {20, 20},
       "a 30x10 PNG, scaled by 2 to 60x20 to cover the 20x20 screen, and "
       "cropped to its middle: 20 columns off the left, 20 off the right"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height * 3u, 7);
    const std::filesystem::path file = folder.Path() / "picture.png";
    ASSERT_NE(stbi_write_png(file.c_str(), c.width, c.height, 3, pixels.data(), c.width * 3), 0);
    std::string error;
    const std::shared_ptr<sim::Backdrop> backdrop = sim::Backdrop::Read(file, "picture.png", error);
    ASSERT_NE(backdrop, nullptr) << error;
    EXPECT_EQ(backdrop->HowShown(c.screen), c.how);
    const std::shared_ptr<const host::Image> image = backdrop->For(c.screen);
    EXPECT_EQ(image->width, c.screen.X);
    EXPECT_EQ(image->height, c.screen.Y);
    // Asked again at the same size, the same picture: scaled once.
    EXPECT_EQ(backdrop->For(c.screen), image);
  }
}

}  // namespace
