// The shipped scenarios, played as tallowmere-sim plays them, checked through
// the transcripts they write.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "sim_harness.h"

namespace {

// The plugin's own actions a player would notice: commands it runs, toasts,
// chat lines, and the timers that clear on-screen text.
const std::set<std::string> kHostActions = {"executeCommand", "Toast", "LogToChatbox",
                                            "SetTimeout"};

std::vector<const PlayedScenario::Record*> HostActions(const PlayedScenario& played, int from,
                                                       int to) {
  std::vector<const PlayedScenario::Record*> actions;
  for (const PlayedScenario::Record* line : played.Lines(from, to)) {
    if (kHostActions.count(line->json["call"].text)) actions.push_back(line);
  }
  return actions;
}

// The record index of the step after the one at `step`, or the end.
int NextStep(const PlayedScenario& played, int step) {
  int next = step + 1;
  while (next < static_cast<int>(played.records.size()) && !played.records[next].isStep) ++next;
  return next;
}

class ShippedScenarioTest : public ::testing::Test {
 protected:
  PlayedScenario Play(const std::string& name, bool withFrames = false) {
    PlayedScenario played =
        PlayScenarioFile(ScenariosFolder() / name, withFrames, pictures_.Path());
    EXPECT_TRUE(played.ok) << name << ": " << played.error;
    return played;
  }

  TemporaryFolder pictures_;
};

// Every shipped scenario plays to the end, and every line of its transcript,
// frames included, is one JSON object of one of the two kinds, in time order.
TEST_F(ShippedScenarioTest, EveryScenarioPlaysAndWritesWellFormedJsonLines) {
  int scenarios = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ScenariosFolder())) {
    if (entry.path().extension() != ".scenario") continue;
    ++scenarios;
    SCOPED_TRACE(entry.path().filename().string());
    const PlayedScenario played = Play(entry.path().filename().string(), true);
    double last = 0.0;
    int calls = 0;
    for (const PlayedScenario::Record* line : played.Lines(0)) {
      ASSERT_TRUE(line->validJson) << line->line;
      const JsonValue& json = line->json;
      ASSERT_EQ(json["t"].type, JsonValue::Type::Number) << line->line;
      EXPECT_GE(json["t"].number, last) << line->line;
      last = json["t"].number;
      if (json.Has("call")) {
        ++calls;
        EXPECT_EQ(json.members.size(), 3u) << line->line;
        EXPECT_EQ(json["call"].type, JsonValue::Type::String) << line->line;
        EXPECT_EQ(json["args"].type, JsonValue::Type::Object) << line->line;
      } else {
        ASSERT_TRUE(json.Has("screen")) << line->line;
        EXPECT_EQ(json.members.size(), 2u) << line->line;
        EXPECT_EQ(json["screen"].type, JsonValue::Type::Object) << line->line;
      }
    }
    EXPECT_GT(calls, 0);
  }
  EXPECT_GE(scenarios, 5);
}

TEST_F(ShippedScenarioTest, GoalBeforeAnyCountdownShowsNothing) {
  const PlayedScenario played = Play("online_match.scenario");
  const int goal = played.StepIndex("event goal");
  const int countdown = played.StepIndex("event countdown");
  ASSERT_GE(goal, 0);
  ASSERT_LT(goal, countdown) << "the scenario scores before its first countdown";
  EXPECT_TRUE(played.NewMessages(goal, countdown).empty());
  EXPECT_TRUE(HostActions(played, goal, countdown).empty());
}

TEST_F(ShippedScenarioTest, GoalDuringReplayShowsNothing) {
  const PlayedScenario played = Play("online_match.scenario");
  const int replayBegin = played.StepIndex("event replay_begin");
  const int replayEnd = played.StepIndex("event replay_end");
  ASSERT_GE(replayBegin, 0);
  ASSERT_GT(replayEnd, replayBegin);
  const int goal = played.StepIndex("event goal", 2);
  ASSERT_GT(goal, replayBegin) << "the scenario scores during its first replay";
  ASSERT_LT(goal, replayEnd);
  EXPECT_TRUE(played.NewMessages(replayBegin, replayEnd).empty());
  EXPECT_TRUE(HostActions(played, replayBegin, replayEnd).empty());
  // The goals around the replay do show: one message each.
  EXPECT_EQ(played.NewMessages(played.StepIndex("event goal", 1), replayBegin).size(), 1u);
  EXPECT_EQ(played.NewMessages(played.StepIndex("event goal", 3)).size(), 2u)
      << "the second goal, then the finished match";
}

TEST_F(ShippedScenarioTest, MatchEndThenLeaveGivesExactlyOneMessage) {
  const PlayedScenario played = Play("online_match.scenario");
  const int ended = played.StepIndex("event match_ended");
  const int left = played.StepIndex("event leave_match");
  ASSERT_GE(ended, 0);
  ASSERT_GT(left, ended);
  const std::vector<JsonValue> messages = played.NewMessages(ended);
  ASSERT_EQ(messages.size(), 1u);
  const std::string text = messages[0]["text"].text;
  EXPECT_TRUE(text == "Do some push-ups!" || text == "Do some sit-ups!") << text;
  EXPECT_TRUE(HostActions(played, left, -1).empty());
}

TEST_F(ShippedScenarioTest, ToastWithNotificationsOffSwitchesThemOnJustForIt) {
  const PlayedScenario played = Play("display_notification.scenario");
  const int goal = played.StepIndex("event goal");
  ASSERT_GE(goal, 0);
  const int next = NextStep(played, goal);
  std::vector<std::string> sequence;
  for (const PlayedScenario::Record* action : HostActions(played, goal, next)) {
    const JsonValue& json = action->json;
    const std::string& command = json["args"]["command"].text;
    sequence.push_back(json["call"].text + (command.empty() ? "" : " " + command));
  }
  EXPECT_EQ(sequence,
            (std::vector<std::string>{"executeCommand cl_notifications_enabled_beta 1", "Toast",
                                      "executeCommand cl_notifications_enabled_beta 0"}));

  const std::vector<JsonValue> shown = played.NewMessages(goal, next);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["method"].text, "Notification");
}

TEST_F(ShippedScenarioTest, OverlayShowsFromItsSecondFrameAtTheLayoutsPlace) {
  const PlayedScenario played = Play("display_new_default.scenario", true);
  const int choose = played.StepIndex("> display_message_method NewDefault");
  ASSERT_GE(choose, 0);
  double opened = -1.0;
  for (const PlayedScenario::Record* line : played.Lines(choose)) {
    if (line->json["args"]["command"].text == "openmenu tallowmere") {
      opened = line->json["t"].number;
      break;
    }
  }
  ASSERT_GE(opened, 0.0);
  const std::vector<JsonValue> shown = played.NewMessages(choose);
  ASSERT_FALSE(shown.empty());
  const JsonValue& example = shown[0];
  EXPECT_EQ(example["text"].text, "Example text!");
  EXPECT_EQ(example["method"].text, "NewDefault");

  // The first frame after the window opens measures it and shows nothing;
  // the second shows it.
  double firstSeen = -1.0;
  for (const PlayedScenario::Record* line : played.Lines(choose)) {
    if (line->json.Has("screen") && line->json["screen"]["method"].text == "NewDefault") {
      firstSeen = line->json["t"].number;
      break;
    }
  }
  EXPECT_NEAR(firstSeen - opened, 2.0 / 60.0, 2e-6);

  // 80 pixels of text (scale 5), centred, its top on row 359 of 1080.
  const JsonValue& rect = example["rect"];
  EXPECT_EQ(rect["y"].number, 359.0);
  EXPECT_EQ(rect["height"].number, 80.0);
  EXPECT_NEAR(rect["x"].number + rect["width"].number / 2.0, 960.0, 1.0);
}

// Quitting and starting again: the plugin registers its variables afresh,
// the saved values come back before it is ready (no example shows then),
// and the goals show by the saved method, from the saved list in turn.
TEST_F(ShippedScenarioTest, RestartKeepsMethodListPickingAndScale) {
  const PlayedScenario played = Play("restart.scenario");
  const int restart = played.StepIndex("restart");
  const int online = played.StepIndex("state mode online");
  ASSERT_GE(restart, 0);
  ASSERT_GT(online, restart);
  int registered = 0;
  for (const PlayedScenario::Record* line : played.Lines(restart, online)) {
    if (line->json["call"].text == "registerCvar") ++registered;
    EXPECT_NE(line->json["call"].text, "Toast") << "nothing shows before the plugin is ready";
  }
  EXPECT_EQ(registered, 13);

  const int backToDefault = played.StepIndex("> display_message_method Default");
  ASSERT_GT(backToDefault, online);
  std::vector<std::string> goals;
  for (const JsonValue& message : played.NewMessages(online, backToDefault)) {
    EXPECT_EQ(message["method"].text, "Notification");
    goals.push_back(message["text"].text);
  }
  EXPECT_EQ(goals, (std::vector<std::string>{"Stretch your wrists!", "Blink a few times!",
                                             " Roll your \"shoulders\"!"}));

  const std::vector<JsonValue> example = played.NewMessages(backToDefault);
  ASSERT_EQ(example.size(), 1u);
  EXPECT_EQ(example[0]["rect"]["height"].number, 120.0) << "scale 7.5 of 16 pixels";
}

}  // namespace

// The game's answers a scenario sets one at a time: a replay watched while
// the match is loaded silences a goal by IsInReplay alone, and a controller
// without player information lets a spectator's goal through.
TEST_F(ShippedScenarioTest, StateStepsSetOneAnswerEach) {
  const PlayedScenario played = PlayScenarioText(
      "wait 1\n"
      "> display_message_method Chat\n"
      "state mode online\n"
      "event countdown\n"
      "state replay 1\n"
      "event goal\n"
      "state replay 0\n"
      "state spectator 1\n"
      "event goal\n"
      "state pri 0\n"
      "event goal\n"
      "wait 1\n",
      false, pictures_.Path());
  ASSERT_TRUE(played.ok) << played.error;
  const auto answers = [&](int nth) {
    std::vector<std::string> calls;
    const int goal = played.StepIndex("event goal", nth);
    for (const PlayedScenario::Record* line : played.Lines(goal, NextStep(played, goal))) {
      if (line->json.Has("call")) calls.push_back(line->json["call"].text);
    }
    return calls;
  };
  EXPECT_EQ(answers(0), (std::vector<std::string>{"IsInCustomTraining", "IsInFreeplay",
                                                  "IsInOnlineGame", "IsInReplay"}));
  const std::vector<std::string> spectating = answers(1);
  ASSERT_FALSE(spectating.empty());
  EXPECT_EQ(spectating.back(), "IsSpectator");
  const std::vector<std::string> withoutPri = answers(2);
  EXPECT_NE(std::find(withoutPri.begin(), withoutPri.end(), "GetPRI"), withoutPri.end());
  EXPECT_EQ(std::find(withoutPri.begin(), withoutPri.end(), "IsSpectator"), withoutPri.end());
  ASSERT_FALSE(withoutPri.empty());
  EXPECT_EQ(withoutPri.back(), "LogToChatbox") << "shown as a chat line";
}

// Every setting changed through the settings page, and the same changes
// typed into the console: the plugin makes the same calls at the same times
// and the player sees the same things.
TEST_F(ShippedScenarioTest, ThePageDrivesThePluginAsTypedLinesDo) {
  const std::pair<const char*, const char*> changes[] = {
      {"settings set \"Remind me after goals\" off", "> show_goal_messages 0"},
      {"settings set \"Remind me when a match ends\" on", "> show_game_finished_messages 1"},
      {"settings set \"Draw from both lists at every event\" 1", "> combine_messages 1"},
      {"settings set \"Pick reminders\" In turn", "> pick_message_method Indexed"},
      {"settings set \"Goal reminders\" \" Stretch!, \\\"Blink\\\" #1\"",
       "> goal_messages \" Stretch!, \\\"Blink\\\" #1\""},
      {"settings set \"Match-end reminders\" Walk about,Breathe",
       "> game_finished_messages Walk about,Breathe"},
      {"settings set \"Text size\" 7.5", "> message_scale 7.5"},
      {"settings set \"Across the screen\" 0.25", "> message_position_x 0.25"},
      {"settings set \"Down the screen\" 0.75", "> message_position_y 0.75"},
      {"settings set \"Align left to right\" 0", "> message_anchor_x 0"},
      {"settings set \"Align top to bottom\" 1", "> message_anchor_y 1"},
      {"settings set \"Show reminders as\" A notification",
       "> display_message_method Notification"},
  };
  const std::string match =
      "wait 1\nstate mode online\nevent countdown\nwait 1\nevent goal\nwait 1\n"
      "event match_ended\nwait 5\n";
  std::string byPage = "wait 1.5\n";
  std::string typed = "wait 1.5\n";
  for (const auto& [page, console] : changes) {
    byPage += std::string(page) + "\nwait 0.5\n";
    typed += std::string(console) + "\nwait 0.5\n";
  }
  const PlayedScenario viaPage = PlayScenarioText(byPage + match, true, pictures_.Path());
  const PlayedScenario viaConsole = PlayScenarioText(typed + match, true, pictures_.Path());
  ASSERT_TRUE(viaPage.ok) << viaPage.error;
  ASSERT_TRUE(viaConsole.ok) << viaConsole.error;
  std::vector<std::string> pageLines;
  std::vector<std::string> consoleLines;
  for (const PlayedScenario::Record* line : viaPage.Lines(0)) pageLines.push_back(line->line);
  for (const PlayedScenario::Record* line : viaConsole.Lines(0)) consoleLines.push_back(line->line);
  EXPECT_GT(pageLines.size(), 100u);
  EXPECT_EQ(pageLines, consoleLines);
  for (const std::string& line : pageLines) {
    EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
  }
  // And they changed what the player sees: no goal message, and the finished
  // match by toast, the first of both lists taken in turn.
  const std::vector<JsonValue> shown = viaPage.NewMessages(viaPage.StepIndex("event match_ended"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["method"].text, "Notification");
  EXPECT_EQ(shown[0]["text"].text, " Stretch!");
  EXPECT_TRUE(
      viaPage.NewMessages(viaPage.StepIndex("event goal"), viaPage.StepIndex("event match_ended"))
          .empty());
}

// A control that cannot be operated is an error in the transcript, and the
// run goes on to its end, which is then a failure.
TEST_F(ShippedScenarioTest, UnknownAndGreyedControlsAreErrorsNotTheEnd) {
  const PlayedScenario played = PlayScenarioText(
      "wait 1.5\n> display_message_method Chat\nsettings set \"Text size\" 3\n"
      "settings set \"No such control\" 1\nsettings set \"Remind me after goals\" off\n",
      false, pictures_.Path());
  EXPECT_FALSE(played.ok);
  EXPECT_NE(played.error.find("2 settings steps could not be done"), std::string::npos)
      << played.error;
  std::vector<std::string> errors;
  for (const PlayedScenario::Record* line : played.Lines(0)) {
    if (line->json.Has("error")) errors.push_back(line->json["error"].text);
  }
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "\"Text size\" is greyed out",
                        "no control labelled \"No such control\" on the settings pages"}));
}
