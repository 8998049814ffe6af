// Reading scenario files: every step kind, and the bad lines that stop a run
// before anything plays.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "event_names.h"
#include "scenario.h"

namespace {

using sim::Scenario;
using sim::ScenarioError;
using sim::StateKey;
using sim::StepKind;

bool Parse(const std::string& text, Scenario& scenario, ScenarioError& error,
           const sim::ScenarioLimits& limits = {}) {
  std::istringstream input(text);
  return sim::ParseScenario(input, scenario, error, limits);
}

// Short lines, more of them than a scenario may hold: refused at the line
// that passes the file's limit, before anything plays.
void ExpectShortLinesRefusedPast(const sim::ScenarioLimits& limits) {
  std::string tooLarge;
  while (tooLarge.size() <= limits.fileBytes) tooLarge += "wait 1\n";
  Scenario scenario;
  ScenarioError error;
  EXPECT_FALSE(Parse(tooLarge, scenario, error, limits));
  EXPECT_EQ(error.line, static_cast<int>(limits.fileBytes / 7 + 1));
  EXPECT_EQ(error.reason, "the scenario is larger than the " + std::to_string(limits.fileBytes) +
                              " bytes a scenario may be");
}

TEST(ScenarioParserTest, ReadsEveryStepKind) {
  const std::string text =
      "# a comment\r\n"
      "\n"
      "   > goal_messages \"A, B,\"  \r\n"
      "> game_finished_messages We're #1!,Well played\n"
      "wait 2.5   # settle\n"
      "wait .25\n"
      "event goal\n"
      "event Function TAGame.GFxShell_TA.LeaveMatch\n"
      "state mode offline\n"
      "state spectator 1\n"
      "state playlist none\n"
      "state playlist 11\n"
      "state notifications 0\n"
      "screen 1280x720\n"
      "shot goal#1.png\n"
      "state replay 1\n"
      "state pri 0\n"
      "restart  # quit and start again\n"
      "settings shot page.png\n"
      "settings set \"Goal reminders\" \"A, \\\"B\\\"\"  # kept\n"
      "settings set \"Save\"\n"
      "settings page \"Another plugin\"  # by its title\n";
  Scenario scenario;
  ScenarioError error;
  ASSERT_TRUE(Parse(text, scenario, error)) << error.line << ": " << error.reason;
  ASSERT_EQ(scenario.steps.size(), 20u);
  const auto& steps = scenario.steps;

  // Console lines are kept as typed: quotes for the console to take off,
  // trailing blanks, and '#' that is part of a message.
  EXPECT_EQ(steps[0].kind, StepKind::Console);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[0].text, "goal_messages \"A, B,\"  ");
  EXPECT_EQ(steps[1].text, "game_finished_messages We're #1!,Well played");

  EXPECT_EQ(steps[2].kind, StepKind::Wait);
  EXPECT_EQ(steps[2].seconds, 2.5);
  EXPECT_EQ(steps[2].source, "wait 2.5");
  EXPECT_EQ(steps[3].seconds, 0.25);

  EXPECT_EQ(steps[4].kind, StepKind::Event);
  EXPECT_EQ(steps[4].text, "Function TAGame.Ball_TA.Explode");
  EXPECT_EQ(steps[5].text, "Function TAGame.GFxShell_TA.LeaveMatch");

  EXPECT_EQ(steps[6].key, StateKey::Mode);
  EXPECT_EQ(steps[6].mode, host::Mode::Offline);
  EXPECT_EQ(steps[7].key, StateKey::Spectator);
  EXPECT_EQ(steps[7].number, 1);
  EXPECT_TRUE(steps[8].noPlaylist);
  EXPECT_FALSE(steps[9].noPlaylist);
  EXPECT_EQ(steps[9].number, 11);
  EXPECT_EQ(steps[10].key, StateKey::Notifications);
  EXPECT_EQ(steps[10].number, 0);

  EXPECT_EQ(steps[11].kind, StepKind::Screen);
  EXPECT_EQ(steps[11].size.X, 1280);
  EXPECT_EQ(steps[11].size.Y, 720);
  EXPECT_EQ(steps[12].kind, StepKind::Shot);
  EXPECT_EQ(steps[12].text, "goal#1.png");
  EXPECT_EQ(steps[13].key, StateKey::Replay);
  EXPECT_EQ(steps[13].number, 1);
  EXPECT_EQ(steps[14].key, StateKey::Pri);
  EXPECT_EQ(steps[14].number, 0);
  EXPECT_EQ(steps[15].kind, StepKind::Restart);
  EXPECT_EQ(steps[15].source, "restart");
  EXPECT_EQ(steps[16].kind, StepKind::SettingsShot);
  EXPECT_EQ(steps[16].text, "page.png");
  // A value is kept whole, as a console line is, '#' included; quotes are
  // read as the console reads them.
  EXPECT_EQ(steps[17].kind, StepKind::SettingsSet);
  EXPECT_EQ(steps[17].text, "Goal reminders");
  EXPECT_TRUE(steps[17].hasValue);
  EXPECT_EQ(steps[17].value, "\"A, \\\"B\\\"\"  # kept");
  EXPECT_EQ(steps[18].text, "Save");
  EXPECT_FALSE(steps[18].hasValue);
  EXPECT_EQ(steps[19].kind, StepKind::SettingsPage);
  EXPECT_EQ(steps[19].text, "Another plugin");

  EXPECT_FALSE(scenario.LoadsPluginItself());
  EXPECT_TRUE(scenario.TakesShots());
}

// A backdrop's file is the rest of the line, blanks and all, without a
// comment; each file is listed once, for reading before anything plays.
TEST(ScenarioParserTest, ABackdropStepTakesTheRestOfTheLine) {
  Scenario scenario;
  ScenarioError error;
  ASSERT_TRUE(
      Parse("backdrop shots/pitch.png\nbackdrop   my arena.jpg  # bright\n"
            "backdrop shots/pitch.png\n",
            scenario, error))
      << error.reason;
  ASSERT_EQ(scenario.steps.size(), 3u);
  EXPECT_EQ(scenario.steps[0].kind, StepKind::Backdrop);
  EXPECT_EQ(scenario.steps[0].text, "shots/pitch.png");
  EXPECT_EQ(scenario.steps[1].text, "my arena.jpg");
  EXPECT_EQ(scenario.steps[1].source, "backdrop   my arena.jpg");
  EXPECT_EQ(scenario.BackdropFiles(),
            (std::vector<std::string>{"shots/pitch.png", "my arena.jpg"}));
  EXPECT_FALSE(scenario.TakesShots());

  for (const char* bad : {"backdrop", "backdrop   ", "backdrop # no file"}) {
    EXPECT_FALSE(Parse(std::string("wait 1\n") + bad + "\n", scenario, error)) << bad;
    EXPECT_EQ(error.line, 2) << bad;
    EXPECT_EQ(error.reason, "expected backdrop FILE, a PNG or JPEG picture") << bad;
  }
}

TEST(ScenarioParserTest, OnlyAFirstPluginLoadStartsWithoutThePlugin) {
  Scenario scenario;
  ScenarioError error;
  ASSERT_TRUE(Parse("# loads itself\n> plugin load\nwait 1\n", scenario, error));
  EXPECT_TRUE(scenario.LoadsPluginItself());
  ASSERT_TRUE(Parse("wait 1\n> plugin load\n", scenario, error));
  EXPECT_FALSE(scenario.LoadsPluginItself());
  ASSERT_TRUE(Parse("> plugin unload\n", scenario, error));
  EXPECT_FALSE(scenario.LoadsPluginItself());
}

TEST(ScenarioParserTest, EveryShortEventNameMapsToItsGameFunction) {
  for (const sim::EventName& event : sim::EventNames()) {
    EXPECT_EQ(sim::ResolveEventName(event.shortName), std::string(event.fullName));
    EXPECT_EQ(sim::ShortEventName(event.fullName), event.shortName);
  }
  EXPECT_EQ(sim::EventNames().size(), 6u);
}

// Each bad line is reported with its own line number (a good line comes
// first) and a reason that names what is wrong.
TEST(ScenarioParserTest, BadLinesStopWithTheirLineAndReason) {
  struct Case {
    const char* line;
    const char* reasonMentions;
  };
  const Case cases[] = {
      {"jump 3", "unknown step 'jump'"},
      // Blanks to the stream's eye, but not a blank line's: no first word.
      {"\v", "unknown step '\\x0B'"},
      {"\f \v", "unknown step"},
      {">", "needs a console command"},
      {">    ", "needs a console command"},
      {"wait", "expected wait SECONDS"},
      {"wait 1 2", "expected wait SECONDS"},
      {"wait -1", "'-1' is negative: a wait is 0 seconds or more"},
      {"wait -0.5", "'-0.5' is negative"},
      {"wait --1", "'--1' is not a number of seconds"},
      {"wait abc", "'abc' is not a number"},
      {"wait 1e", "'1e' is not a number"},
      {"wait 1e308", "at most 3600 seconds"},
      {"wait 1e999", "at most 3600 seconds"},
      {"wait inf", "'inf' is not a number"},
      {"wait 1.2.3", "'1.2.3' is not a number"},
      {"wait 3601", "at most 3600 seconds"},
      {"event", "expected event NAME"},
      {"event penalty", "unknown event 'penalty'"},
      {"event GOAL", "unknown event 'GOAL'"},
      {"event Function", "unknown event 'Function'"},
      {"state mode moon", "unknown mode 'moon'"},
      {"state spectator 2", "spectator is 0 or 1, not '2'"},
      {"state controller yes", "controller is 0 or 1"},
      {"state replay on", "replay is 0 or 1"},
      {"state pri 2", "pri is 0 or 1"},
      {"state notifications", "expected state KEY VALUE"},
      {"state playlist nine", "playlist is a whole number or none"},
      {"state weather rain", "unknown state 'weather'"},
      {"screen 1920", "not a screen size"},
      {"screen 0x1080", "not a screen size"},
      {"screen 20000x1080", "not a screen size"},
      {"screen -5x10", "not a screen size"},
      {"shot", "expected shot FILE.png"},
      {"shot ../escape.png", "plain file name"},
      {"shot /tmp/escape.png", "plain file name"},
      {"shot sub\\dir.png", "plain file name"},
      {"shot .hidden.png", "plain file name"},
      {"shot picture.jpg", "ending in .png"},
      {"restart now", "expected restart, alone on its line"},
      {"settings", "expected settings shot FILE.png, settings set"},
      {"settings open", "expected settings shot FILE.png, settings set"},
      {"settings page", "expected settings page \"TITLE\""},
      {"settings page Tallowmere", "expected settings page \"TITLE\""},
      {"settings page \"Tallowmere\" now", "expected settings page \"TITLE\""},
      {"settings page \"\"", "the page's title is empty"},
      {"settings shot", "expected shot FILE.png"},
      {"settings shot ../page.png", "plain file name"},
      {"settings set", "expected settings set \"LABEL\" VALUE"},
      {"settings set Text size 3", "expected settings set \"LABEL\" VALUE"},
      {"settings set now \"Text size\" 3", "expected settings set \"LABEL\" VALUE"},
      {"settings set \"Text size 3", "closing \" is missing"},
      {"settings set \"\" 3", "the label is empty"},
      {"settings set \"Text size\"3", "a blank goes between"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Scenario scenario;
    ScenarioError error;
    EXPECT_FALSE(Parse(std::string("wait 1\n\n") + c.line + "\nwait 1\n", scenario, error));
    EXPECT_EQ(error.line, 3);
    EXPECT_NE(error.reason.find(c.reasonMentions), std::string::npos) << error.reason;
  }
}

// What a scenario may hold is bounded, and an error repeats only the start
// of a bad token however long it is.
TEST(ScenarioParserTest, LimitsAreCheckedBeforeAnythingPlays) {
  const std::string longName(5000, 'x');
  const std::string longestFileName = std::string(sim::kMaxFileNameBytes - 4, 'n') + ".png";
  struct Case {
    const char* name;
    std::string text;
    int line;  // 0: accepted
    const char* reasonMentions;
  };
  const Case cases[] = {
      {"line over the limit",
       "wait 1\n> goal_messages " + std::string(sim::kMaxLineBytes, 'a') + "\n", 2,
       "longer than the 65536 bytes a line may be"},
      {"line at the limit", "> " + std::string(sim::kMaxLineBytes - 2, 'a') + "\n", 0, ""},
      {"long bad token", "event " + longName + "\n", 1, "(5000 bytes)"},
      {"file name at the limit", "shot " + longestFileName + "\n", 0, ""},
      {"file name over the limit", "shot n" + longestFileName + "\n", 1,
       "longer than the 255 bytes a file name may have"},
      {"picture too large", "screen 16384x16384\nwait 1\nshot big.png\n", 3,
       "a picture of 16384x16384 is larger than a shot may be"},
      {"picture too wide", "screen 8193x10\nshot wide.png\n", 2, "at most 8192 pixels a side"},
      {"picture at the limit", "screen 4096x4096\nshot big.png\n", 0, ""},
      {"screen back to a picture's size", "screen 16384x16384\nscreen 800x600\nshot a.png\n", 0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    ScenarioError error;
    const bool parsed = Parse(c.text, scenario, error);
    EXPECT_EQ(parsed, c.line == 0) << error.reason;
    if (c.line == 0) continue;
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.reason.find(c.reasonMentions), std::string::npos) << error.reason;
    EXPECT_LT(error.reason.size(), 400u) << "quotes no more than the start of a token";
  }
}

// A scenario's own limit of 8 MiB, a million short lines: under valgrind
// this costs more than the rest of the suite's parsing together, so memcheck
// runs the small one below instead, the same code at another limit.
TEST(ScenarioParserTest, AFileOfShortLinesPastEightMiBIsRefused) {
  ExpectShortLinesRefusedPast({});
}

TEST(ScenarioParserTest, AFileOfShortLinesPastASmallLimitIsRefused) {
  ExpectShortLinesRefusedPast({4096, sim::kMaxLineBytes});
}

TEST(ScenarioParserTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  Scenario scenario;
  ScenarioError error;
  ASSERT_TRUE(Parse("\xEF\xBB\xBF> plugin load\r\nscreen 800x600\n", scenario, error))
      << error.reason;
  EXPECT_TRUE(scenario.LoadsPluginItself());
  EXPECT_EQ(scenario.finalScreen.X, 800);
  // Only at the very start: anywhere else the mark is part of the line.
  EXPECT_FALSE(Parse("wait 1\n\xEF\xBB\xBFwait 1\n", scenario, error));
  EXPECT_EQ(error.line, 2);
}

}  // namespace
