// The timeline as a player reads it, played in-process: one line for each
// thing shown, written as the run goes, and nothing kept once reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/simulated_host.h"
#include "runner.h"
#include "scenario.h"
#include "screenshot.h"
#include "sim_harness.h"
#include "timeline.h"

namespace {

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// One scenario on its own host, its timeline in `timeline`. Play and Finish
// are separate so a test can look at what was written before the end.
class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostOptions options;
    options.modulePath = ModulePath();
    // Finish writes the config file: each test keeps its own, since ctest
    // runs tests side by side.
    options.configFile = pictures_.Path() / "config.cfg";
    host_ = std::make_unique<host::SimulatedHost>(options);
    runner_ = std::make_unique<sim::Runner>(*host_, pictures_.Path());
    printer_ = std::make_unique<sim::TimelinePrinter>(timeline_);
    runner_->AddObserver(*printer_);
  }

  void Play(const std::string& text) {
    std::istringstream input(text);
    sim::Scenario scenario;
    sim::ScenarioError bad;
    ASSERT_TRUE(sim::ParseScenario(input, scenario, bad)) << bad.line << ": " << bad.reason;
    std::string error;
    ASSERT_TRUE(runner_->Play(scenario, error)) << error;
  }
  std::string Finish() {
    std::string error;
    EXPECT_TRUE(runner_->Finish(error)) << error;
    return timeline_.str();
  }
  // A new host and an empty timeline, for the next case of a table.
  void Reset() {
    runner_.reset();
    printer_.reset();
    host_.reset();
    timeline_.str("");
    SetUp();
  }

  TemporaryFolder pictures_;
  std::ostringstream timeline_;
  std::unique_ptr<host::SimulatedHost> host_;
  std::unique_ptr<sim::Runner> runner_;
  std::unique_ptr<sim::TimelinePrinter> printer_;
};

const char* const kMatch =
    "state mode online\n"
    "event countdown\n"
    "wait 1.5\n";

// A goal and a match end in one instant, with lists of one alike item, put
// the same text up twice: the player sees two, and so does the timeline.
TEST_F(TimelineTest, TwoAlikeMessagesInOneInstantAreTwoSights) {
  Play(std::string("> goal_messages Same\n> game_finished_messages Same\n") + kMatch +
       "> display_message_method Chat\nevent goal\nevent match_ended\n"
       "> display_message_method Notification\nevent countdown\nevent goal\nevent match_ended\n"
       "wait 10\n");
  const std::string timeline = Finish();
  EXPECT_EQ(Count(timeline, "sees \"Same\" by Chat"), 2) << timeline;
  EXPECT_EQ(Count(timeline, "sees \"Same\" by Notification"), 2) << timeline;
}

// A line goes out once it is complete, not at the end of the run: a long run
// keeps neither its timeline nor the calls and messages it has reported.
TEST_F(TimelineTest, LinesGoOutAsTheRunGoesAndNothingReportedIsKept) {
  Play(std::string("> display_message_method Chat\n") + kMatch +
       "event goal\nwait 10\n"
       "> display_message_method Notification\nevent goal\nwait 10\n"
       "> display_message_method Default\nevent goal\nwait 60\n"
       "state mode menu\n");
  const std::string soFar = timeline_.str();
  EXPECT_NE(soFar.find("by Chat at (34, 34)"), std::string::npos) << soFar;
  EXPECT_NE(soFar.find("state mode menu"), std::string::npos)
      << "the last step is written before the run finishes\n"
      << soFar;
  EXPECT_EQ(host_->Log().Size(), 0u);
  ASSERT_NE(host_->Services(), nullptr);
  EXPECT_TRUE(host_->Services()->Chat().empty());
  EXPECT_TRUE(host_->Services()->Toasts().empty());
  EXPECT_EQ(Finish().substr(0, soFar.size()), soFar);
}

}  // namespace

namespace {

// The overlay's rectangle is its text's own box, as for the other methods:
// text 1.6 pixels high is that high, not as high as the window's padding.
// The text is long enough to stay in sight in either font: Dear ImGui clips
// the first half padding (4 pixels) of the window, where the text begins.
TEST(OverlayBoxTest, TheRectangleIsTheTextsOwnBox) {
  TemporaryFolder pictures;
  const PlayedScenario played = PlayScenarioText(
      "> display_message_method NewDefault\n> goal_messages Drink some water!\n"
      "state mode online\n"
      "wait 1.5\nevent countdown\n> message_scale 0.1\nwait 1.5\nevent goal\nwait 0.5\n",
      false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  const std::vector<JsonValue> shown = played.NewMessages(played.StepIndex("event goal"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["text"].text, "Drink some water!");
  const JsonValue& rect = shown[0]["rect"];
  EXPECT_NEAR(rect["height"].number, 1.6, 1e-5);
  EXPECT_GT(rect["width"].number, 0.0);
  EXPECT_LT(rect["width"].number, 16.0) << "the window is both paddings wider";
}

}  // namespace

namespace {

// The console answers as the host's does: a name alone shows its value, a
// clamped number says what it became, the plugin command loads, unloads and
// reloads this host's plugin by name, and a goal or match end that shows
// nothing says so with what the game reported.
TEST_F(TimelineTest, TheConsoleAnswersAndSilentEventsSaySo) {
  Play(
      "> plugin load tallowmere\n> message_scale 11\n> message_scale\n"
      "state mode online\nevent countdown\nwait 1.5\nevent replay_begin\nevent goal\n"
      "event replay_end\nevent goal\n"
      "> plugin reload Tallowmere\n> plugin load other\n> plugin frob\n"
      "> plugin unload tallowmere\n");
  const std::string timeline = Finish();
  const char* const expected[] = {
      "  > plugin load tallowmere\n    0.000    plugin loaded\n",
      "console: message_scale 11 \u2192 10 (its maximum)\n",
      "console: message_scale = \"10\"\n",
      "event goal\n    1.500    shows nothing; held back: a goal replay is playing; the plugin "
      "has seen since it was loaded: a goal replay is playing: yes, a kickoff countdown since the "
      "plugin was loaded: yes; the game reports mode online, watched replay no, spectator no, "
      "playlist 0; the plugin's settings that differ from their defaults: message_scale '10'\n",
      "> plugin reload Tallowmere\n",
      "plugin unloaded\n    1.500    the plugin's 12 settings are no longer the host's and will "
      "not be saved; loaded again, it starts from its defaults\n    1.500    plugin loaded\n",
      "console: no plugin 'other' here",
      "console: plugin takes load, unload or reload",
  };
  for (const char* part : expected) EXPECT_NE(timeline.find(part), std::string::npos) << part;
  EXPECT_EQ(Count(timeline, "plugin loaded"), 2) << timeline;
  EXPECT_EQ(Count(timeline, "shows nothing"), 1) << "the goal after the replay shows\n" << timeline;
}

// A sight line gives the text as the method's font draws it, and the part of
// it in view: a character without a glyph shows as '?' by every method; a
// text wider than the screen is cut at the edge of the overlay's window,
// which Dear ImGui keeps inside the display; a text placed past the corner
// is off the screen.
TEST_F(TimelineTest, SightsSayWhatTheFontDrawsAndWhatPartShows) {
  Play(std::string(kMatch) +
       "> goal_messages N\u2019oublie pas \U0001F4AA\n"
       "> display_message_method NewDefault\nwait 1.5\nevent goal\nwait 1.5\n"
       "> display_message_method Default\nevent goal\nwait 1.5\n"
       "> display_message_method Chat\nwait 1.5\nevent goal\nwait 9\n"
       "> display_message_method Notification\nwait 1.5\nevent goal\nwait 5\n"
       "> goal_messages " +
       std::string(60, 'W') +
       "\n> display_message_method NewDefault\nwait 1.5\nevent goal\nwait 1.5\n"
       "> goal_messages Drink\n> message_position_x 1\n> message_position_y 1\n"
       "> message_anchor_x 0\n> message_anchor_y 0\n> display_message_method Default\n"
       "wait 1.5\nevent goal\nwait 1.5\n"
       "> display_message_method NewDefault\nwait 1.5\nevent goal\nwait 1\n");
  const std::string timeline = Finish();
  const char* const expected[] = {
      // The overlay's font certainly lacks both; the stand-ins for the
      // game's fonts have the apostrophe, and the game decides the emoji.
      "sees \"N?oublie pas ?\" by NewDefault (2 characters have no glyph in the overlay's font "
      "and show as ?) at (",
      "sees \"N\u2019oublie pas \U0001F4AA\" by Default (1 character is in none of this host's "
      "fonts and shows as ? in pictures; the game's own font decides whether it shows) at (",
      "sees \"N\u2019oublie pas \U0001F4AA\" by Chat (1 character is in none of this host's "
      "fonts",
      "sees \"N\u2019oublie pas \U0001F4AA\" by Notification (1 character is in none of this "
      "host's fonts",
      "by NewDefault at (-",
      "cut at the overlay's edge: the overlay never reaches past the screen: (0, 359), ",
      "sees \"Drink\" by Default at (1920, 1080), 183.6x80, off the screen: none of it shows, ",
      // A window wholly off the screen still lays its text out.
      "event goal\n   30.517    sees \"Drink\" by NewDefault at (1920, 1080), ",
  };
  for (const char* part : expected) {
    EXPECT_NE(timeline.find(part), std::string::npos) << part << "\nin\n" << timeline;
  }
  // The window is cut where Dear ImGui keeps it: the screen's width less its
  // safe-area padding on both sides, from where the window begins.
  const std::string shownAt = "past the screen: (0, 359), ";
  const std::size_t cut = timeline.find(shownAt);
  ASSERT_NE(cut, std::string::npos);
  const float shownWidth = std::stof(timeline.substr(cut + shownAt.size()));
  EXPECT_GT(shownWidth, 0.0f);
  EXPECT_LT(shownWidth, 1920.0f);
}

// ESC and BEL in a reminder are written out as the step that set them is,
// never as the '?' that stands for them, and what the player sees for them
// is said apart, by each method.
TEST_F(TimelineTest, ControlCharactersAreWrittenOutAndWhatShowsIsSaidApart) {
  struct Case {
    const char* method;
    const char* seen;
  };
  const Case cases[] = {
      {"NewDefault",
       "sees \"Drink\\x1B[31m water\\x07\" by NewDefault (2 control characters, \\x1B\\x07, are "
       "drawn as ?) at ("},
      {"Default",
       "sees \"Drink\\x1B[31m water\\x07\" by Default (2 control characters, \\x1B\\x07, are "
       "drawn as ? in pictures; the game's own text drawing decides what shows) at ("},
      {"Chat", "sees \"Drink\\x1B[31m water\\x07\" by Chat (2 control characters, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Reset();
    Play(std::string(kMatch) + "> goal_messages \"Drink\x1B[31m water\x07\"\n" +
         "> display_message_method " + c.method + "\nwait 1.5\nevent goal\nwait 1\n");
    const std::string timeline = Finish();
    EXPECT_NE(timeline.find("> goal_messages \"Drink\\x1B[31m water\\x07\""), std::string::npos)
        << timeline;
    EXPECT_EQ(Count(timeline, c.seen), 1) << c.seen << "\nin\n" << timeline;
    EXPECT_EQ(timeline.find("Drink?"), std::string::npos) << timeline;
  }
}

// A number typed into the page beyond a slider's end is noted as the
// console notes it, with the value the variable took.
TEST_F(TimelineTest, TheSettingsPageNotesAClampAsTheConsoleDoes) {
  Play(
      "settings set \"Text size\" 11\nsettings set \"Across the screen\" -2\n"
      "settings set \"Text size\" 3\n");
  const std::string timeline = Finish();
  EXPECT_NE(timeline.find("settings set \"Text size\" 11\n    0.000    settings: \"Text size\" 11 "
                          "\u2192 10 (its maximum)\n"),
            std::string::npos)
      << timeline;
  EXPECT_NE(timeline.find("settings: \"Across the screen\" -2 \u2192 0 (its minimum)\n"),
            std::string::npos)
      << timeline;
  EXPECT_EQ(Count(timeline, "settings: "), 2) << "3 is within the slider\n" << timeline;
}

// An event that puts nothing new in sight says why: settings a player changed
// (the host's record of them, not the plugin's checks), an empty reminder,
// text of no size, or the reminder already on the screen. What the note
// says the game did is counted from the plugin's load, so a reload mid-match
// does not borrow the countdown the old plugin heard.
TEST_F(TimelineTest, AnEventThatShowsNothingNewSaysWhy) {
  Play(std::string(kMatch) +
       "> display_message_method chat\nevent goal\n"
       "> display_message_method Default\n> show_goal_messages 0\nevent goal\n"
       "> show_goal_messages 1\n> goal_messages ,,,\nevent goal\nwait 1\n"
       "> goal_messages Same\nevent goal\nwait 1\nevent goal\nwait 1\n"
       "> message_scale 0\n> goal_messages Tiny\nevent goal\nwait 1\n"
       "> plugin reload\nevent goal\nwait 1\n"
       "event countdown\nwait 1.5\nevent match_ended\nevent goal\n");
  const std::string timeline = Finish();
  const char* const expected[] = {
      "event goal\n    1.500    shows nothing; held back: 'chat' names no display method (Default, "
      "NewDefault, Notification, Chat; case and spaces count); the plugin has seen since it was "
      "loaded: a goal replay is playing: no, a kickoff countdown since the plugin was loaded: "
      "yes; the game reports mode online, watched replay no, spectator no, playlist 0; the "
      "plugin's settings that differ from their defaults: display_message_method 'chat'",
      "event goal\n    1.500    shows nothing; held back: goal reminders are off "
      "(show_goal_messages); the plugin has seen since it was loaded: a goal replay is playing: "
      "no, a kickoff countdown since the plugin was loaded: yes; the game reports mode online, "
      "watched replay no, spectator no, playlist 0; the plugin's settings that differ from their "
      "defaults: show_goal_messages '0'\n",
      "event goal\n    1.517    shows an empty reminder by Default: nothing to see\n",
      "event goal\n    3.517    shows 'Same' by Default again: it is on the screen already, and "
      "stays\n",
      "event goal\n    4.517    shows 'Tiny' by Default at 0x0 pixels, under one pixel tall: "
      "nothing to see\n",
      "plugin loaded\n    5.500  event goal\n    5.500    shows nothing; held back: no kickoff "
      "countdown since the plugin was loaded; the plugin has seen since it was loaded: a goal "
      "replay is playing: no, a kickoff countdown since the plugin was loaded: no;",
      "event goal\n    8.000    shows nothing; held back: no kickoff countdown since the last "
      "match end; the plugin has seen since it was loaded: a goal replay is playing: no, a "
      "kickoff countdown since the last match end: no;",
  };
  for (const char* part : expected) {
    EXPECT_NE(timeline.find(part), std::string::npos) << part << "\nin\n" << timeline;
  }
  EXPECT_EQ(Count(timeline, "shows nothing"), 4) << timeline;
}

}  // namespace

namespace {

// Only the empty strip under the letters past the bottom edge is no cut,
// and a text cut at the side still lists the characters that show though
// that strip is off the screen.
TEST_F(TimelineTest, TheStripUnderTheLettersPastTheBottomIsNoCut) {
  const std::string low =
      std::string(kMatch) + "> message_position_y 0.95\n> message_scale 8\n> goal_messages ";
  Play(low + "Drink water\nevent goal\nwait 1\n> goal_messages " +
       "Drink water Drink water Drink water Drink water\nevent goal\nwait 1\n");
  const std::string timeline = Finish();
  const std::size_t whole = timeline.find("sees \"Drink water\" by Default at (");
  ASSERT_NE(whole, std::string::npos) << timeline;
  EXPECT_EQ(timeline.substr(whole, timeline.find('\n', whole) - whole).find("cut"),
            std::string::npos)
      << timeline;
  EXPECT_NE(timeline.find("of it shows, \"ater Drink water Drink water Drin\""), std::string::npos)
      << timeline;
}

// Text with characters to see is never called empty, and text under one
// pixel tall is nothing to see, with its size: by each on-screen method,
// at an event and when a setting shows "Example text!".
TEST_F(TimelineTest, TinyOrBlankLedTextIsReportedAsAPlayerWouldSeeIt) {
  struct Case {
    const char* name;
    std::string steps;
    std::vector<std::string> lines;
    std::vector<std::string> never;
  };
  const std::string match = std::string(kMatch) + "> goal_messages \"  two\"\n";
  const Case cases[] = {
      {"leading blanks by NewDefault",
       "> display_message_method NewDefault\n" + match + "event goal\nwait 1\n",
       {"sees \"  two\" by NewDefault at ("},
       {"empty", "nothing to see"}},
      {"NewDefault at message_scale 0",
       "> display_message_method NewDefault\n" + match + "> message_scale 0\nevent goal\nwait 1\n",
       {"shows '  two' by NewDefault one pixel high, the overlay's smallest (message_scale 0)"},
       {"empty"}},
      {"Example text! by Default at message_scale 0",
       "> message_scale 0\nwait 1.5\n> display_message_method Default\nwait 1\n",
       {"shows 'Example text!' by Default at 0x0 pixels, under one pixel tall: nothing to see"},
       {"sees"}},
      {"Default a fifth of a pixel tall",
       "> message_scale 0.01\n" + match + "event goal\nwait 1\n",
       {"shows '  two' by Default at 0.3x0.2 pixels, under one pixel tall: nothing to see"},
       {"sees", "empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Play(c.steps);
    const std::string timeline = Finish();
    for (const std::string& line : c.lines) {
      EXPECT_EQ(Count(timeline, line), 1) << line << "\nin\n" << timeline;
    }
    for (const std::string& word : c.never) {
      EXPECT_EQ(timeline.find(word), std::string::npos) << word << "\nin\n" << timeline;
    }
  }
}

// --preview starts from a clean screen, and its steps stand apart from the
// scenario's.
TEST_F(TimelineTest, PreviewStartsFromACleanScreenWithItsStepsMarked) {
  Play(std::string("> display_message_method Chat\n") + kMatch + "event goal\nwait 1\n");
  std::string error;
  ASSERT_TRUE(runner_->Preview(error)) << error;
  const std::string timeline = Finish();
  // The scenario's chat line goes as the preview begins.
  EXPECT_NE(timeline.find("x22, until 2.500\n    2.500    --preview: \"Example text!\" by each "
                          "display method, from a clean screen\n"),
            std::string::npos)
      << timeline;
  EXPECT_NE(timeline.find("  preview: > display_message_method Default\n"), std::string::npos);
  EXPECT_NE(timeline.find("  preview: shot preview-Chat.png\n"), std::string::npos);
  EXPECT_EQ(Count(timeline, "sees \"Example text!\" by Chat"), 1) << timeline;
}

// A screen step changes the size at once, but what is on the screen was laid
// out at the old size until the next frame: a text whole at 1920x1080 is not
// reported cut against 1280x720.
TEST_F(TimelineTest, AScreenStepIsNotFoldedIntoTheFrameBeforeIt) {
  for (const char* method : {"Default", "NewDefault"}) {
    SCOPED_TRACE(method);
    Reset();
    Play(std::string("> display_message_method ") + method + "\n" + kMatch +
         "event goal\nwait 1\nscreen 1280x720\nwait 0.5\n");
    const std::string timeline = Finish();
    EXPECT_EQ(Count(timeline, "by " + std::string(method) + " at"), 2) << timeline;
    EXPECT_EQ(timeline.find("cut"), std::string::npos) << timeline;
  }
}

// A reminder still on the screen by an on-screen method has gone before the
// settings page is pictured. On a small screen: only the timeline's times
// are looked at, and three previews' pictures at 1080p cost minutes under
// valgrind.
TEST_F(TimelineTest, PreviewPicturesTheSettingsPageOverACleanScreen) {
  for (const char* method : {"Default", "NewDefault", "Chat"}) {
    SCOPED_TRACE(method);
    Reset();
    Play(std::string("screen 640x360\n> display_message_method ") + method + "\n" + kMatch +
         "event goal\nwait 1\n");
    std::string error;
    ASSERT_TRUE(runner_->Preview(error)) << error;
    const std::string timeline = Finish();
    // The scenario's own goal, by either default reminder.
    const std::size_t goal =
        timeline.find("\" by " + std::string(method) + " at", timeline.find("event goal\n"));
    const std::size_t shot = timeline.find("settings shot preview-settings.png");
    ASSERT_NE(goal, std::string::npos) << timeline;
    ASSERT_NE(shot, std::string::npos) << timeline;
    const std::size_t until = timeline.find("until ", goal);
    ASSERT_LT(until, timeline.find('\n', goal)) << timeline;
    const double gone = std::stod(timeline.substr(until + 6));
    const double taken = std::stod(timeline.substr(timeline.rfind('\n', shot) + 1));
    EXPECT_LE(gone, taken) << timeline;
  }
}

// The preview says plainly what the player's settings do in the game that
// the preview sets aside, and each reminder's row names a switch that
// stops it.
TEST_F(TimelineTest, PreviewNotesWhatTheGameDoesWithThePlayersSettings) {
  struct Case {
    const char* settings;
    std::vector<std::string> notes;
    const char* stoppedBy;
  };
  const Case cases[] = {
      {"> show_goal_messages 0\n",
       {"show_goal_messages is 0: in the game, the goal reminders never show; the preview shows "
        "them as if it were 1"},
       "show_goal_messages 0"},
      {"> combine_messages 1\n",
       {"combine_messages is 1: in the game each event picks from both lists; the preview sets "
        "it aside and shows each list at its own event"},
       ""},
      {"> game_finished_messages \"\"\n",
       {"game_finished_messages is empty: at every match end the game still shows a reminder "
        "with no text: an empty toast by Notification, an empty chat line by Chat, and nothing "
        "to see by Default or NewDefault"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Reset();
    Play(std::string("screen 640x360\n> goal_messages Up!\n") + c.settings);
    std::string error;
    ASSERT_TRUE(runner_->Preview(error)) << error;
    const std::string timeline = Finish();
    const sim::PreviewSummary& summary = runner_->Summary();
    EXPECT_EQ(summary.notes, c.notes);
    for (const std::string& note : c.notes) {
      EXPECT_NE(timeline.find("--preview: " + note), std::string::npos) << timeline;
    }
    ASSERT_FALSE(summary.rows.empty());
    EXPECT_EQ(summary.rows[0].text, "Up!");
    EXPECT_EQ(summary.rows[0].stoppedBy, c.stoppedBy);
  }
}

// The table's rows are the items as the plugin splits its list: at every
// comma, one inside quotes too, blanks kept, an empty item in the middle
// kept, none after a trailing comma.
TEST_F(TimelineTest, PreviewRowsAreTheListAsThePluginSplitsIt) {
  Play("screen 640x360\n> goal_messages \"Say \\\"hi, friend\\\",, two ,\"\n");
  std::string error;
  ASSERT_TRUE(runner_->Preview(error)) << error;
  const std::string timeline = Finish();
  std::vector<std::string> goals;
  for (const sim::ReminderRow& row : runner_->Summary().rows) {
    if (row.list == "goal") goals.push_back(row.text);
  }
  EXPECT_EQ(goals, (std::vector<std::string>{"Say \"hi", " friend\"", "", " two "}));
  EXPECT_NE(timeline.find("sees \"Say \"hi\" by Default"), std::string::npos) << timeline;
}

// The settings page's text boxes draw their values in the host's own font:
// characters it lacks are noted there as they are for a reminder, once a
// box, and a box whose text it draws whole gets no note.
TEST_F(TimelineTest, ASettingsPictureNotesWhatItsTextBoxesCannotDraw) {
  Play(
      "> goal_messages \"\u0412\u044b\u043f\u0435\u0439 \u0432\u043e\u0434\u044b!,Caf\u00e9\"\n"
      "> game_finished_messages \"Stand up!\"\nsettings shot page.png\n");
  const std::string timeline = Finish();
  EXPECT_EQ(Count(timeline,
                  "settings: the text box 'Goal reminders' holds 9 characters without "
                  "a glyph in the settings page's font (\u0412\u044b\u043f\u0435\u0439"
                  "\u0432\u043e\u0434), drawn there as ?\n"),
            1)
      << timeline;
  EXPECT_EQ(Count(timeline, "settings: the text box"), 1) << timeline;
}

// Past the limit of pictures a list, the rest of a list is in the table
// without pictures, and a note says so; a list within it gets no note.
TEST_F(TimelineTest, PreviewPicturesAtMostItsLimitOfAListAndListsTheRest) {
  runner_->LimitPicturedReminders(2);
  Play("screen 640x360\n> goal_messages \"A,B,C,D\"\n> game_finished_messages \"E,F\"\n");
  std::string error;
  ASSERT_TRUE(runner_->Preview(error)) << error;
  const std::string timeline = Finish();
  const sim::PreviewSummary& summary = runner_->Summary();
  std::vector<std::string> pictures;
  for (const sim::ReminderRow& row : summary.rows) {
    pictures.push_back(row.list + " " + row.text + ": " + row.picture);
    if (row.picture.empty()) {
      EXPECT_EQ(row.sight, sim::ReminderRow::Sight::NotPictured);
      EXPECT_EQ(row.shows, "not shown: past the first 2 of its list");
    }
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{
                          "goal A: preview-goal-1.png", "goal B: preview-goal-2.png",
                          "goal C: ", "goal D: ", "match end E: preview-match-end-1.png",
                          "match end F: preview-match-end-2.png"}));
  EXPECT_EQ(summary.notes, (std::vector<std::string>{
                               "a list of 4 reminders: the first 2 are pictured, and the rest "
                               "are listed without pictures"}));
  EXPECT_EQ(timeline.find("preview-goal-3.png"), std::string::npos) << timeline;
  EXPECT_NE(sim::FormatPreviewSummary(summary).find(
                "goal 3       (none)                   not shown: past the first 2 of its list"),
            std::string::npos)
      << sim::FormatPreviewSummary(summary);
}

// A cut by a method drawn here in a stand-in font is an estimate, and the
// table's notes say so once; the overlay's cut is not.
TEST_F(TimelineTest, PreviewSaysOnceThatCutsInStandInFontsAreEstimates) {
  const std::string note =
      "Default, toasts and chat are drawn here in stand-in fonts (DejaVu Sans, and WenQuanYi for "
      "Chinese, Japanese and Korean): where a reminder is cut, and what of it shows, are "
      "estimates; the game's own font decides";
  const std::string longer = std::string(80, 'W');
  const std::pair<const char*, int> cases[] = {{"Default", 1}, {"Chat", 1}, {"NewDefault", 0}};
  for (const auto& [method, notes] : cases) {
    SCOPED_TRACE(method);
    Reset();
    Play("screen 640x360\n> goal_messages \"" + longer + "," + longer + "\"\n" +
         "> display_message_method " + method + "\n");
    std::string error;
    ASSERT_TRUE(runner_->Preview(error)) << error;
    Finish();
    const sim::PreviewSummary& summary = runner_->Summary();
    ASSERT_GE(summary.rows.size(), 2u);
    EXPECT_EQ(summary.rows[0].sight, sim::ReminderRow::Sight::Cut);
    EXPECT_EQ(std::count(summary.notes.begin(), summary.notes.end(), note), notes);
  }
}

}  // namespace

namespace {

// Why a goal or match end shows nothing names the first of the plugin's
// checks that stops it, in the plugin's own order, from what the host sees:
// the game's state, the plugin's settings, and the events the plugin has
// heard since it was loaded (in the order fired, also within one instant).
TEST_F(TimelineTest, HeldBackNamesThePluginsFirstCheck) {
  struct Case {
    const char* situation;
    const char* steps;  // after an online match's countdown, before "event goal"
    const char* heldBack;
  };
  const Case cases[] = {
      {"a goal replay", "event replay_begin\nstate mode freeplay\n", "a goal replay is playing"},
      {"a match end in the same instant as the countdown", "event countdown\nevent match_ended\n",
       "no kickoff countdown since the last match end"},
      {"a reload", "> plugin reload\nwait 1.5\n",
       "no kickoff countdown since the plugin was loaded"},
      {"custom training", "state mode training\n", "the game is in custom training"},
      {"freeplay", "state mode freeplay\nstate spectator 1\n", "the game is in freeplay"},
      {"the menus", "state mode menu\n", "the game is in no online or offline match (mode menu)"},
      {"a watched replay", "state replay 1\n", "the game reports a replay being watched"},
      {"spectating", "state spectator 1\nstate playlist 9\n", "the player is spectating"},
      {"playlist 9", "state playlist 9\n",
       "the match is in playlist 9, which has no goal reminders"},
      {"goal reminders off", "> show_goal_messages 0\n",
       "goal reminders are off (show_goal_messages)"},
      {"the plugin's first second", "> plugin reload\nevent countdown\nwait 0.5\n",
       "the plugin is not ready yet: it shows nothing in its first second after loading"},
      {"a method that names none", "> display_message_method \" Chat\"\n",
       "' Chat' names no display method (Default, NewDefault, Notification, Chat; case and spaces "
       "count)"},
  };
  for (const Case& test : cases) {
    Reset();
    Play(std::string(kMatch) + test.steps + "event goal\nwait 1\n");
    const std::string timeline = Finish();
    EXPECT_NE(timeline.find(std::string("shows nothing; held back: ") + test.heldBack + ";"),
              std::string::npos)
        << test.situation << "\n"
        << timeline;
  }
}

// A match end makes none of the goal's checks: only the countdown and its
// own switch hold it back.
TEST_F(TimelineTest, AMatchEndIsHeldBackOnlyByTheCountdownAndItsSwitch) {
  Play(std::string(kMatch) +
       "state mode freeplay\nstate spectator 1\nstate playlist 9\nevent replay_begin\n"
       "> display_message_method Chat\nwait 1.5\nevent match_ended\nevent leave_match\n"
       "event countdown\n> show_game_finished_messages 0\nevent leave_match\nwait 1\n");
  const std::string timeline = Finish();
  EXPECT_NE(timeline.find("sees \"Do some"), std::string::npos) << timeline;
  EXPECT_NE(timeline.find("event leave_match\n    3.000    shows nothing; held back: no kickoff "
                          "countdown since the last match end;"),
            std::string::npos)
      << timeline;
  EXPECT_NE(timeline.find("shows nothing; held back: match-end reminders are off "
                          "(show_game_finished_messages);"),
            std::string::npos)
      << timeline;
  EXPECT_EQ(Count(timeline, "shows nothing"), 2) << timeline;
}

// A value that names no display method is taken, and every reminder then
// shows nothing: the host says so whenever it is set (typed, the same again,
// or restored from the config), and at each event it silences.
TEST_F(TimelineTest, AMethodThatNamesNoneIsNotedWhenSetAndAtEachSilentEvent) {
  const std::filesystem::path config = pictures_.Path() / "start.cfg";
  std::ofstream(config) << "display_message_method \"chat\"\n";
  runner_->StartFrom(config);
  Play(std::string(kMatch) +
       "> display_message_method \" Chat\"\n> display_message_method \" Chat\"\n"
       "event goal\nevent goal\n> display_message_method Chat\n");
  const std::string timeline = Finish();
  const std::string chat =
      "'chat' names no display method (Default, NewDefault, Notification, Chat; case and spaces "
      "count)";
  const std::string spaced =
      "' Chat' names no display method (Default, NewDefault, Notification, Chat; case and spaces "
      "count)";
  EXPECT_NE(timeline.find("restored display_message_method \"chat\"\n    0.000    " + chat + "\n"),
            std::string::npos)
      << timeline;
  EXPECT_NE(timeline.find("> display_message_method \" Chat\"\n    1.500    " + spaced + "\n"),
            std::string::npos)
      << timeline;
  EXPECT_EQ(Count(timeline, "    " + spaced + "\n"), 2) << "each set is noted\n" << timeline;
  EXPECT_EQ(Count(timeline, "held back: " + spaced + ";"), 2) << timeline;
  EXPECT_EQ(Count(timeline, "names no display method"), 5) << timeline;
}

// Text off the screen gets the same line by either on-screen method,
// whatever put it there: the example on a method change too.
TEST_F(TimelineTest, TextOffTheScreenGetsTheSameLineByBothOnScreenMethods) {
  Play(
      "> message_anchor_x 0\n> message_position_x 1\nwait 1.5\n"
      "> display_message_method Default\nwait 1.5\n> display_message_method NewDefault\nwait "
      "1.5\n");
  const std::string timeline = Finish();
  for (const char* method : {"Default", "NewDefault"}) {
    const std::string sight = std::string("sees \"Example text!\" by ") + method + " at (1920, 359";
    const std::size_t at = timeline.find(sight);
    ASSERT_NE(at, std::string::npos) << sight << "\n" << timeline;
    EXPECT_NE(timeline.find("off the screen: none of it shows, until", at), std::string::npos)
        << timeline;
  }
}

// A toast and a chat line cut their text at their edges: the line says what
// shows, and how much. A line break is written out in the timeline, and a
// second line that the toast or the chat row cuts through is noted.
TEST_F(TimelineTest, ToastsAndChatLinesSayWhatOfTheirTextShows) {
  Play(std::string(kMatch) +
       "> goal_messages Remember to stand up and walk to the kitchen for a drink of water\n"
       "> display_message_method Notification\nwait 1.5\nevent goal\nwait 5\n"
       "> goal_messages \"Drink\\nwater\"\nevent goal\nwait 5\n"
       "> display_message_method Chat\nwait 9\nevent goal\nwait 9\n"
       "> display_message_method Default\nwait 1.5\nevent goal\nwait 5\n");
  const std::string timeline = Finish();
  const char* const expected[] = {
      "sees \"Remember to stand up and wal\" by Notification at (1606, 24), 290x60, cut at the "
      "toast's edge: 28 of 65 characters show, until",
      "sees \"Drink\" by Notification at (1606, 24), 290x60, cut at the toast's edge: 5 of 10 "
      "characters show; line 2 shows only its top 6 of 16 pixels, until",
      "sees \"Drink\" by Chat at (34, 34), ",
      "cut at the chat box's edge: 5 of 10 characters show; line 2 shows only its top 4 of 16 "
      "pixels, until",
      "sees \"Drink\\nwater\" by Default at (",
  };
  for (const char* part : expected) {
    EXPECT_NE(timeline.find(part), std::string::npos) << part << "\nin\n" << timeline;
  }
  EXPECT_EQ(timeline.find("Drink\nwater"), std::string::npos) << "one line a sight\n" << timeline;
}

// The transcript's "text" is what the player reads of a cut toast, with the
// text as written beside it.
TEST(ToastTranscriptTest, ACutToastGivesWhatShowsAndWhatWasWritten) {
  TemporaryFolder pictures;
  const PlayedScenario played = PlayScenarioText(
      "> goal_messages Remember to stand up and walk to the kitchen for a drink of water\n"
      "> display_message_method Notification\nstate mode online\nevent countdown\nwait 1.5\n"
      "event goal\nwait 0.5\n",
      false, pictures.Path());
  ASSERT_TRUE(played.ok) << played.error;
  const std::vector<JsonValue> shown = played.NewMessages(played.StepIndex("event goal"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["text"].text, "Remember to stand up and wal");
  EXPECT_EQ(shown[0]["written"].text,
            "Remember to stand up and walk to the kitchen for a drink of water");
  EXPECT_EQ(shown[0]["cut"].text, "cut at the toast's edge: 28 of 65 characters show");
}

// Unloading or reloading the plugin takes its variables out of the host's
// console: the timeline says so as it happens, for the player's values are
// not in a config written from then on.
TEST_F(TimelineTest, UnloadSaysThePluginsSettingsWillNotBeSaved) {
  Play("> goal_messages Stretch\n> plugin unload tallowmere\n> writeconfig\n");
  const std::string timeline = Finish();
  EXPECT_NE(timeline.find("    0.000    plugin unloaded\n    0.000    "
                          "the plugin's 12 settings are no longer the host's and will not be "
                          "saved; loaded again, it starts from its defaults\n"),
            std::string::npos)
      << timeline;
  std::ifstream written(pictures_.Path() / "config.cfg");
  const std::string config((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
  EXPECT_EQ(config.find("goal_messages"), std::string::npos) << config;
}

}  // namespace

namespace {

// --preview shows each of the player's own reminders, from the config and
// the scenario, by their method and layout through the plugin itself: one
// picture each, and a line saying what shows, what is cut and which
// characters are lost.
TEST_F(TimelineTest, PreviewShowsEachOfThePlayersOwnReminders) {
  const char* const reminders =
      "goal_messages \"Remember to stand up and walk to the kitchen for a long drink of fresh "
      "water before the next kickoff,\u0412\u044b\u043f\u0435\u0439 "
      "\u0432\u043e\u0434\u044b!,Drink\\nwater\"\n";
  // A small screen: pictures of it are quick to take.
  const std::vector<std::string> lines = {
      "preview: event goal (goal reminder 1 of 3)\n",
      "sees \"Remember to stand up and walk to the kitchen for a long drink of fresh water "
      "before the next kickoff\" by NewDefault at (",
      // Wider than the screen, the overlay's window is cut short of the
      // text's centre, here before the screen's left edge.
      "80, outside its window: none of it shows, until",
      "sees \"????? ????"
      "!\" by NewDefault (9 characters have no glyph in the overlay's font and "
      "show as ?) at (",
      "sees \"Drink\\nwater\" by NewDefault at (",
      "preview: event match_ended (match-end reminder 2 of 2)\n",
      "sees \"Do some sit-ups!\" by NewDefault at ("};
  const std::filesystem::path config = pictures_.Path() / "start.cfg";
  std::ofstream(config) << reminders << "pick_message_method Random\n";
  runner_->StartFrom(config);
  Play("screen 960x540\n> display_message_method NewDefault\nwait 1\n");
  std::string error;
  ASSERT_TRUE(runner_->Preview(error)) << error;
  const std::string timeline = Finish();
  for (const std::string& line : lines) {
    EXPECT_NE(timeline.find(line), std::string::npos) << line << "\nin\n" << timeline;
  }
  if (sim::ScreenshotComposer::Available()) {
    for (const char* picture : {"preview-goal-1.png", "preview-goal-2.png", "preview-goal-3.png",
                                "preview-match-end-1.png", "preview-match-end-2.png"}) {
      EXPECT_TRUE(std::filesystem::exists(pictures_.Path() / picture)) << picture;
    }
  }
  // The player's own settings are the ones the game starts with again.
  std::ifstream written(pictures_.Path() / "config.cfg");
  const std::string saved((std::istreambuf_iterator<char>(written)),
                          std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("pick_message_method \"Random\"\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("display_message_method \"NewDefault\"\n"), std::string::npos) << saved;
}

// Everything the preview changes is put back: both switches, combining,
// picking, and the game's state; and the plugin picks in turn from the
// first item again, as the game starts it, not where the preview's picks
// left it.
TEST_F(TimelineTest, PreviewPutsBackEverythingItChanges) {
  const std::filesystem::path config = pictures_.Path() / "start.cfg";
  std::ofstream(config) << "goal_messages \"A,B,C,D\"\ngame_finished_messages \"E,F\"\n"
                           "show_goal_messages 0\nshow_game_finished_messages 0\n"
                           "combine_messages 1\npick_message_method Indexed\n"
                           "display_message_method Chat\n";
  runner_->StartFrom(config);
  Play(
      "screen 640x360\nstate mode freeplay\nstate replay 1\nstate spectator 1\n"
      "state playlist none\nwait 1\n");
  std::string error;
  ASSERT_TRUE(runner_->Preview(error)) << error;
  const std::pair<const char*, const char*> settings[] = {
      {"show_goal_messages", "0"},        {"show_game_finished_messages", "0"},
      {"combine_messages", "1"},          {"pick_message_method", "Indexed"},
      {"display_message_method", "Chat"}, {"goal_messages", "A,B,C,D"},
  };
  for (const auto& [name, value] : settings) {
    const host::ConsoleVariable* variable = host_->Cvars().Find(name);
    ASSERT_NE(variable, nullptr) << name;
    EXPECT_EQ(variable->text(), value) << name;
  }
  const host::GameState& game = host_->Game();
  EXPECT_EQ(game.mode, host::Mode::Freeplay);
  EXPECT_TRUE(game.watchingReplay);
  EXPECT_TRUE(game.spectator);
  EXPECT_FALSE(game.playlist.has_value());
  // The preview showed A to D in turn; the game would start again at A.
  std::istringstream more(
      "> show_goal_messages 1\n> combine_messages 0\nstate mode online\nstate replay 0\n"
      "state spectator 0\nstate playlist 0\nevent countdown\nwait 1.5\nevent goal\nwait 1\n");
  sim::Scenario scenario;
  sim::ScenarioError bad;
  ASSERT_TRUE(sim::ParseScenario(more, scenario, bad)) << bad.reason;
  ASSERT_TRUE(runner_->Continue(scenario, error)) << error;
  const std::string timeline = Finish();
  const std::string after = timeline.substr(timeline.rfind("> show_goal_messages 1"));
  EXPECT_NE(after.find("sees \"A\" by Chat"), std::string::npos) << after;
}

}  // namespace
