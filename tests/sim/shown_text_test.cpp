// What of a cut reminder the preview quotes as showing: the characters drawn
// wholly inside what shows, in the game's own overlay font, whose letters
// put ink a pixel below their line's box.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/drawing/glyphs.h"
#include "host/drawing/imgui_compat.h"
#include "host/simulated_host.h"
#include "preview_table.h"
#include "runner.h"
#include "scenario.h"
#include "sim_harness.h"
#include "text_cut.h"
#include "timeline.h"

namespace {

// The game's overlay font where the build put it; empty when it was not
// fetched (a build without it draws the overlay in a stand-in).
std::filesystem::path GameOverlayFont() {
  const std::filesystem::path font = ModulePath().parent_path() / "data/fonts/Ubuntu-Bold.ttf";
  return std::filesystem::exists(font) ? font : std::filesystem::path();
}

const char* const kLong =
    "Remember to stand up and stretch and walk to the kitchen for a long drink of fresh water "
    "before the next kickoff starts in earnest";
const char* const kStretch = "Stretch your hamstrings for thirty seconds!";

// Each case is the reminder by the preview's reading of the screen, as its
// table gives it: the characters that show, and how many are cut off. The
// pictures show the same (a letter half in view is not quoted).
TEST(ShownTextTest, ACutReminderQuotesWhatThePictureShows) {
  if (GameOverlayFont().empty()) GTEST_SKIP() << "Ubuntu-Bold.ttf was not fetched";
  struct Case {
    const char* name;
    std::string settings;  // console lines and a screen step, before the goal
    std::string text;
    std::string shows;
    int cutOff;
    const char* why = "cut at the overlay's edge: the overlay never reaches past the screen";
  };
  const Case cases[] = {
      {"wider than a 2560x1440 screen, centred: cut by the screen at the left and the window at "
       "the right",
       "screen 2560x1440\n> display_message_method NewDefault\n", kLong,
       "stretch and walk to the kitchen for a long drink ", 81},
      {"at message_scale 7 on 1920x1080, centred",
       "> display_message_method NewDefault\n> message_scale 7\n", kStretch,
       "retch your hamstrings for thirty seco", 6},
      {"the same at the left edge: the window is cut at the right alone",
       "> display_message_method NewDefault\n> message_scale 7\n> message_anchor_x 0\n"
       "> message_position_x 0\n",
       kStretch, "Stretch your hamstrings for thirty seco", 4},
      {"the same by Default, cut by the screen at both sides",
       "> display_message_method Default\n> message_scale 7\n", kStretch,
       "retch your hamstrings for thirty second", 4, "cut at the screen's edge"},
      {"half past the left edge: cut by the screen alone",
       "> display_message_method NewDefault\n> message_scale 5\n> message_position_x 0\n", kStretch,
       "gs for thirty seconds!", 21, "cut at the screen's edge"},
      {"letters the overlay draws as ?, past the right edge",
       "> display_message_method NewDefault\n> message_scale 5\n> message_anchor_x 0\n"
       "> message_position_x 0.9\n",
       "\xD0\x92\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9 \xD0\xB2\xD0\xBE\xD0\xB4\xD1\x8B!", "????? ", 5,
       "cut at the screen's edge"},
      {"a window past the bottom: the line whose ink is cut does not show",
       "> display_message_method NewDefault\n> message_position_y 1\n> message_anchor_y 0.5\n",
       "Drink some water!", "", 17, "cut at the screen's edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    host::HostOptions options;
    options.modulePath = ModulePath();
    options.configFile = folder.Path() / "config.cfg";
    host::SimulatedHost host(options);
    sim::Runner runner(host, folder.Path());
    std::ostringstream timeline;
    sim::TimelinePrinter printer(timeline);
    runner.AddObserver(printer);
    std::istringstream steps(c.settings + "> goal_messages \"" + c.text +
                             "\"\nstate mode online\nwait 1.5\nevent countdown\nwait 1\n"
                             "event goal\nwait 0.25\n");
    sim::Scenario scenario;
    sim::ScenarioError bad;
    ASSERT_TRUE(sim::ParseScenario(steps, scenario, bad)) << bad.line << ": " << bad.reason;
    std::string error;
    ASSERT_TRUE(runner.Play(scenario, error)) << error;
    const sim::ReminderRow row = sim::ReadReminder(
        runner.CurrentScreen(), 0.0, host.Interface().WindowFont(), host.Interface().CanvasFont());
    EXPECT_EQ(row.sight, sim::ReminderRow::Sight::Cut);
    EXPECT_EQ(row.shows, c.shows);
    EXPECT_EQ(row.cutCharacters, c.cutOff);
    ASSERT_TRUE(runner.Finish(error)) << error;
    // The timeline's sight line says why, and quotes the same part.
    const std::string quote =
        " of it shows, " + (c.shows.empty() ? "" : "\"" + c.shows + "\", ") + "still showing";
    EXPECT_NE(timeline.str().find(std::string(c.why) + ": ("), std::string::npos) << timeline.str();
    EXPECT_NE(timeline.str().find(quote), std::string::npos) << timeline.str();
  }
}

// Two lines, the second past the bottom: the first shows whole, and the cut
// says how much of the second's top is in view.
TEST(ShownTextTest, OfTwoLinesPastTheBottomTheFirstShows) {
  if (GameOverlayFont().empty()) GTEST_SKIP() << "Ubuntu-Bold.ttf was not fetched";
  TemporaryFolder folder;
  host::HostOptions options;
  options.modulePath = ModulePath();
  options.configFile = folder.Path() / "config.cfg";
  host::SimulatedHost host(options);
  sim::Runner runner(host, folder.Path());
  std::istringstream steps(
      "> display_message_method NewDefault\n> message_position_y 1\n> message_anchor_y 0.6\n"
      "state mode online\nwait 1.5\nevent countdown\nwait 1\n");
  sim::Scenario scenario;
  sim::ScenarioError bad;
  ASSERT_TRUE(sim::ParseScenario(steps, scenario, bad)) << bad.line << ": " << bad.reason;
  std::string error;
  ASSERT_TRUE(runner.Play(scenario, error)) << error;
  ASSERT_TRUE(host.Cvars().Find("goal_messages")->Set("Drink water\nStand up"));
  std::istringstream goal("event goal\nwait 0.25\n");
  sim::Scenario more;
  ASSERT_TRUE(sim::ParseScenario(goal, more, bad)) << bad.line << ": " << bad.reason;
  ASSERT_TRUE(runner.Continue(more, error)) << error;
  const sim::ReminderRow row = sim::ReadReminder(
      runner.CurrentScreen(), 0.0, host.Interface().WindowFont(), host.Interface().CanvasFont());
  EXPECT_EQ(row.sight, sim::ReminderRow::Sight::Cut);
  EXPECT_EQ(row.shows, "Drink water");
  EXPECT_EQ(row.cutCharacters, 8);
  ASSERT_TRUE(runner.Finish(error)) << error;
}

bool Inside(const ImVec4& ink, const sim::Rect& clip) {
  constexpr float kSlack = 0.01f;
  return ink.x + kSlack >= clip.x && ink.y + kSlack >= clip.y &&
         ink.z <= clip.x + clip.width + kSlack && ink.w <= clip.y + clip.height + kSlack;
}

// The game's overlay font in a context of its own, at the size the plugin
// loads it, and a draw list to lay text out in as Dear ImGui's renderer does.
class ShownTextPropertyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path file = GameOverlayFont();
    if (file.empty()) GTEST_SKIP() << "Ubuntu-Bold.ttf was not fetched";
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    font_ = io.Fonts->AddFontFromFileTTF(file.string().c_str(), 72.0f);
    ASSERT_NE(font_, nullptr);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  }
  void TearDown() override {
    list_.reset();
    if (context_) ImGui::DestroyContext(context_);
  }

  // The quads Dear ImGui draws for `text` from (x, y), nothing clipped.
  std::vector<ImVec4> Quads(float pixels, const std::string& text, float x, float y) {
    host::ResetForNewFrame(*list_);
    list_->PushClipRect(ImVec2(-1e6f, -1e6f), ImVec2(1e6f, 1e6f), false);
    list_->PushTextureID(ImGui::GetIO().Fonts->TexID);
    list_->AddText(font_, pixels, ImVec2(x, y), IM_COL32_WHITE, text.data(),
                   text.data() + text.size());
    std::vector<ImVec4> quads;
    const ImVector<ImDrawVert>& vertices = list_->VtxBuffer;
    for (int i = 0; i + 3 < vertices.Size; i += 4) {
      quads.emplace_back(vertices[i].pos.x, vertices[i].pos.y, vertices[i + 2].pos.x,
                         vertices[i + 2].pos.y);
    }
    return quads;
  }

  // Where character `at` (a byte offset) of `line`, drawn from (x, y), puts
  // ink; for one that draws none (a blank), the span its advance takes, and
  // `inked` false.
  ImVec4 CharacterInk(float pixels, const std::string& line, std::size_t at, float x, float y,
                      bool& inked) {
    const char* next = line.data() + at;
    unsigned int c = 0;
    host::NextCharacterAsDrawn(next, line.data() + line.size(), c);
    const std::string before = line.substr(0, at);
    const std::string through = line.substr(0, static_cast<std::size_t>(next - line.data()));
    const std::vector<ImVec4> upTo = Quads(pixels, before, x, y);
    const std::vector<ImVec4> with = Quads(pixels, through, x, y);
    inked = with.size() > upTo.size();
    if (inked) return with.back();
    return ImVec4(std::trunc(x) + Width(pixels, before), std::trunc(y),
                  std::trunc(x) + Width(pixels, through), std::trunc(y) + pixels);
  }
  // Whether that character lies inside `clip`: by its ink, or a blank
  // between the left and right edges.
  bool CharacterInside(float pixels, const std::string& line, std::size_t at, float x, float y,
                       const sim::Rect& clip) {
    bool inked = false;
    ImVec4 ink = CharacterInk(pixels, line, at, x, y, inked);
    if (!inked) {
      ink.y = clip.y;
      ink.w = clip.y + clip.height;
    }
    return Inside(ink, clip);
  }

  float Width(float pixels, const std::string& text) const {
    return font_->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  }

  ImGuiContext* context_ = nullptr;
  ImFont* font_ = nullptr;
  std::unique_ptr<ImDrawList> list_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Random texts (words, blanks, letters the font lacks, line breaks) at
// random sizes and places, cut by random boxes: each line of what is quoted
// is part of that line as the font draws it, its ink is inside the box, and
// the characters either side of it reach out of the box.
TEST_F(ShownTextPropertyTest, TheQuotedPartIsInsideAndItsNeighboursAreNot) {
  std::mt19937 random(20261218u);
  const std::vector<std::string> pieces = {"Drink",
                                           "water",
                                           "Stretch",
                                           "jump",
                                           "fly",
                                           "AVA",
                                           "W",
                                           "!",
                                           "?",
                                           ",",
                                           "Tj",
                                           " ",
                                           " ",
                                           " ",
                                           "\t",
                                           "\n",
                                           "\xD0\x92\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9"};
  const auto uniform = [&random](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  int quoted = 0, cut = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(1, 14)(random);
    for (int i = 0; i < count; ++i) {
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    const float pixels = std::round(uniform(8.0f, 160.0f));
    const float x = uniform(-1500.0f, 1500.0f);
    const float y = uniform(-200.0f, 1100.0f);
    // A box about where the text lies, so that most rounds cut it somewhere.
    const sim::Rect clip{
        std::round(x + uniform(-400.0f, 600.0f)), std::round(y + uniform(-pixels, pixels)),
        std::round(uniform(40.0f, 1500.0f)), std::round(uniform(pixels * 0.5f, pixels * 4.0f))};
    SCOPED_TRACE("round " + std::to_string(round) + ": \"" + text + "\" at " +
                 std::to_string(pixels) + " pixels from (" + std::to_string(x) + ", " +
                 std::to_string(y) + ")");
    const sim::TextCut result = sim::CutText(font_, pixels, text, x, y, clip);
    cut += result.Cut() ? 1 : 0;
    const std::vector<std::string> lines = Lines(text);
    const std::vector<std::string> shownLines = Lines(result.shown);
    if (result.shown.empty()) {
      EXPECT_TRUE(result.parts.empty());
      continue;
    }
    ASSERT_EQ(shownLines.size(), result.parts.size());
    std::size_t lineStart = 0;
    int lineNumber = 1;
    for (std::size_t p = 0; p < result.parts.size(); ++p) {
      const sim::TextCut::Part& part = result.parts[p];
      while (lineNumber < part.line) {
        lineStart = text.find('\n', lineStart) + 1;
        ++lineNumber;
      }
      const std::string& line = lines[static_cast<std::size_t>(part.line - 1)];
      const std::string drawnLine = host::TextAsDrawn(font_, line).text;
      const std::string drawnPart = host::TextAsDrawn(font_, shownLines[p]).text;
      EXPECT_NE(drawnLine.find(drawnPart), std::string::npos) << drawnPart << " in " << drawnLine;
      // Dear ImGui cuts the corner to whole pixels, then steps a line down.
      const float top = std::trunc(y) + static_cast<float>(part.line - 1) * pixels;
      const std::size_t begin = part.begin - lineStart;
      const std::size_t end = part.end - lineStart;
      // Every character of the part, by its own ink.
      for (std::size_t at = begin; at < end;) {
        const char* next = line.data() + at;
        unsigned int c = 0;
        host::NextCharacterAsDrawn(next, line.data() + line.size(), c);
        EXPECT_TRUE(CharacterInside(pixels, line, at, x, top, clip))
            << "byte " << at << " of \"" << line << "\"";
        at = static_cast<std::size_t>(next - line.data());
      }
      // Its neighbours on the line reach outside.
      if (begin > 0) {
        std::size_t before = begin - 1;
        while (before > 0 && (static_cast<unsigned char>(line[before]) & 0xC0) == 0x80) --before;
        EXPECT_FALSE(CharacterInside(pixels, line, before, x, top, clip))
            << "the character before byte " << begin << " of \"" << line << "\" is inside";
      }
      if (end < line.size()) {
        EXPECT_FALSE(CharacterInside(pixels, line, end, x, top, clip))
            << "the character after byte " << end << " of \"" << line << "\" is inside";
      }
      ++quoted;
    }
  }
  // The rounds reach both outcomes often: the checks above are not vacuous.
  EXPECT_GT(quoted, 100);
  EXPECT_GT(cut, 200);
}

}  // namespace
