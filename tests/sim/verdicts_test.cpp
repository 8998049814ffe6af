// What the preview says of each reminder, worst first: the table's "on the
// screen" column, and the list a front end makes its headline of.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "card_words.h"
#include "host/simulated_host.h"
#include "preview_table.h"
#include "runner.h"
#include "scenario.h"
#include "sim_harness.h"

namespace {

using Kind = sim::Verdict::Kind;

sim::Readability Measured(double worst, double typical, bool judged = true) {
  sim::Readability readability;
  readability.kind = sim::Readability::Kind::Measured;
  readability.worst = worst;
  readability.typical = typical;
  readability.least = 3.0;
  readability.judged = judged;
  return readability;
}

TEST(VerdictsTest, TheWorstComesFirstAndTheOthersFollow) {
  const std::string drink = "\xD0\x92\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9\xD0\xB2\xD0\xBE\xD0\xB4";
  struct Case {
    const char* name;
    sim::ReminderRow row;
    std::vector<Kind> kinds;
    std::string cell;  // the table's "on the screen"
  };
  std::vector<Case> cases;
  {
    Case c{"whole and readable", {}, {Kind::Whole}, "whole"};
    c.row.readability = Measured(5.0, 9.0);
    cases.push_back(c);
  }
  {
    Case c{"letters the overlay draws as ?",
           {},
           {Kind::LettersNeverShow},
           "9 letters never show in this method (" + drink + "): drawn as ?"};
    c.row.withoutGlyph = drink;
    c.row.withoutGlyphCount = 9;
    c.row.glyphNote = "drawn as ?";
    cases.push_back(c);
  }
  {
    Case c{"one letter none of the stand-ins for the game's font has",
           {},
           {Kind::GameFontDecides},
           "1 letter is in none of this host's fonts (\xF0\x9F\x92\xAA): the game's font decides "
           "whether it shows"};
    c.row.standInFont = true;
    c.row.withoutGlyph = "\xF0\x9F\x92\xAA";
    c.row.withoutGlyphCount = 1;
    cases.push_back(c);
  }
  {
    Case c{"cut, hard to read in parts, and a letter drawn as ?",
           {},
           {Kind::LettersNeverShow, Kind::Cut, Kind::HardToRead},
           "1 letter never shows in this method (\xC3\xA9): drawn as ?; cut; hard to read in "
           "parts"};
    c.row.sight = sim::ReminderRow::Sight::Cut;
    c.row.withoutGlyph = "\xC3\xA9";
    c.row.withoutGlyphCount = 1;
    c.row.glyphNote = "drawn as ?";
    c.row.readability = Measured(1.2, 4.0);
    cases.push_back(c);
  }
  {
    Case c{"stopped in the game, and hard to read though whole",
           {},
           {Kind::NeverShows, Kind::HardToRead, Kind::Whole},
           "never shows in the game: show_goal_messages 0; hard to read; whole"};
    c.row.stoppedBy = "show_goal_messages 0";
    c.row.readability = Measured(1.0, 1.0);
    cases.push_back(c);
  }
  {
    Case c{"nothing to see", {}, {Kind::NeverShows}, "nothing to see: off the screen"};
    c.row.sight = sim::ReminderRow::Sight::Nothing;
    c.row.shows = "nothing to see: off the screen";
    cases.push_back(c);
  }
  {
    Case c{"under the least over the test card a preview fell back to: no verdict",
           {},
           {Kind::Whole},
           "whole"};
    c.row.readability = Measured(1.0, 1.0, false);
    cases.push_back(c);
  }
  {
    Case c{"past the pictured ones", {}, {Kind::NotPictured}, "not shown: past the first 8"};
    c.row.sight = sim::ReminderRow::Sight::NotPictured;
    c.row.shows = "not shown: past the first 8";
    cases.push_back(c);
  }
  const sim::ReminderColumn& onTheScreen = sim::ReminderColumns()[2];
  ASSERT_EQ(onTheScreen.heading, "on the screen");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Kind> kinds;
    for (const sim::Verdict& verdict : sim::VerdictsOf(c.row)) kinds.push_back(verdict.kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(onTheScreen.cell(c.row), c.cell);
  }
}

// A card's lines are the row's verdicts as sentences, worst first; under a
// reminder that never shows, its picture is of what would show.
TEST(CardWordsTest, EachVerdictIsASentenceAndNoneContradictsTheHeadline) {
  struct Case {
    const char* name;
    sim::ReminderRow row;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases;
  cases.push_back({"whole", {}, {"Shows whole"}});
  {
    Case c{"stopped by a switch, whole when shown",
           {},
           {"Never shows in the game: show_goal_messages 0", "If it showed, it would show whole"}};
    c.row.stoppedBy = "show_goal_messages 0";
    cases.push_back(c);
  }
  {
    Case c{"cut, hard to read",
           {},
           {"Cut: only \u201cretch you\u201d shows", "Hard to read over your screenshot"}};
    c.row.sight = sim::ReminderRow::Sight::Cut;
    c.row.shows = "retch you";
    c.row.readability = Measured(1.0, 1.0);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sim::CardWords(c.row), c.lines);
  }
}

// Played through the plugin: the overlay draws "Выпей воды!" as "????? ????!",
// and that, not "whole", is what its row says first. By Default, drawn in the
// game's own font, the preview cannot tell.
TEST(VerdictsTest, LettersThatNeverShowLeadTheRow) {
  struct Case {
    const char* method;
    const char* text;
    std::string cell;
  };
  const Case cases[] = {
      {"NewDefault", "\xD0\x92\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9 \xD0\xB2\xD0\xBE\xD0\xB4\xD1\x8B!",
       "9 letters never show in this method "
       "(\xD0\x92\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9\xD0\xB2\xD0\xBE\xD0\xB4): drawn as ?"},
      {"Default", "Flex \xF0\x9F\x92\xAA",
       "1 letter is in none of this host's fonts (\xF0\x9F\x92\xAA): the game's font decides "
       "whether it shows"},
      {"NewDefault", "Drink some water!", "whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TemporaryFolder folder;
    host::HostOptions options;
    options.modulePath = ModulePath();
    options.configFile = folder.Path() / "config.cfg";
    host::SimulatedHost host(options);
    sim::Runner runner(host, folder.Path());
    std::istringstream steps(std::string("> display_message_method ") + c.method +
                             "\n> goal_messages \"" + c.text +
                             "\"\nstate mode online\nwait 1.5\nevent countdown\nwait 1\n"
                             "event goal\nwait 0.25\n");
    sim::Scenario scenario;
    sim::ScenarioError bad;
    ASSERT_TRUE(sim::ParseScenario(steps, scenario, bad)) << bad.line << ": " << bad.reason;
    std::string error;
    ASSERT_TRUE(runner.Play(scenario, error)) << error;
    const sim::ReminderRow row = sim::ReadReminder(
        runner.CurrentScreen(), 0.0, host.Interface().WindowFont(), host.Interface().CanvasFont());
    EXPECT_EQ(sim::ReminderColumns()[2].cell(row), c.cell);
    ASSERT_TRUE(runner.Finish(error)) << error;
  }
}

}  // namespace
