#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

struct Registered {
  const char* name;
  const char* defaultValue;
  const char* description;
  bool flagA;
  bool hasMin;
  double min;
  bool hasMax;
  double max;
  bool flagB;
};

// clang-format off
const Registered kExpected[] = {
  {"show_goal_messages", "1", "Show messages when a goal is scored", true, true, 0, true, 1, true},
  {"show_game_finished_messages", "1", "Show messages when a game is finished", true, true, 0, true, 1, true},
  {"combine_messages", "0", "Use both lists of messages for both message events", true, true, 0, true, 1, true},
  {"pick_message_method", "Random", "Method for how messages should be picked from the lists", false, false, 0, false, 0, true},
  {"display_message_method", "Default", "Method for how messages will be displayed on the screen", false, false, 0, false, 0, true},
  {"display_method_configurable", "1", "Whether or not selected display method is configurable", false, false, 0, false, 0, false},
  {"message_scale", "5", "Text scale of the message", true, true, 0, true, 10, true},
  {"message_position_x", "0.5", "X (horizontal) position of the message", true, true, 0, true, 1, true},
  {"message_position_y", "0.37", "Y (vertical) position of the message", true, true, 0, true, 1, true},
  {"message_anchor_x", "0.5", "X (horizontal) anchor point of the message", true, true, 0, true, 1, true},
  {"message_anchor_y", "0.5", "Y (vertical) anchor point of the message", true, true, 0, true, 1, true},
  {"goal_messages", "Drink some water!,Check your posture!", "Comma separated messages to be displayed when a goal is scored", true, false, 0, false, 0, true},
  {"game_finished_messages", "Do some push-ups!,Do some sit-ups!", "Comma separated messages to be displayed when a game is finished", true, false, 0, false, 0, true},
};
// clang-format on

}  // namespace

using LoadSequence = HostTest;

TEST_F(LoadSequence, RegistersThirteenVariablesInOrderWithEveryArgument) {
  const auto registrations = Calls("registerCvar");
  ASSERT_EQ(registrations.size(), std::size(kExpected));
  for (std::size_t i = 0; i < registrations.size(); ++i) {
    const host::Call& call = registrations[i];
    const Registered& expected = kExpected[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(call.Text("name"), expected.name);
    EXPECT_EQ(call.Text("defaultValue"), expected.defaultValue);
    EXPECT_EQ(call.Text("description"), expected.description);
    EXPECT_EQ(call.Number("flagA"), expected.flagA);
    EXPECT_EQ(call.Number("hasMin"), expected.hasMin);
    EXPECT_EQ(call.Number("min"), expected.min);
    EXPECT_EQ(call.Number("hasMax"), expected.hasMax);
    EXPECT_EQ(call.Number("max"), expected.max);
    EXPECT_EQ(call.Number("flagB"), expected.flagB);
  }
}

// The whole load, call by call: each variable bound before its callback, then
// six hooks, the toast icon and the ready timer.
TEST_F(LoadSequence, InstallsBindingsHooksIconAndTimerInOrder) {
  std::vector<std::string> sequence;
  for (const host::Call& call : host->Log().Calls()) {
    std::string entry = call.name;
    if (call.name == "registerCvar") entry += " " + call.Text("name");
    if (call.name == "bindTo" || call.name == "addOnValueChanged") {
      entry += " " + call.Text("cvar");
    }
    if (call.name == "bindTo") entry += " " + call.Text("type");
    if (call.name == "HookEventPost") entry += " " + call.Text("eventName");
    sequence.push_back(entry);
  }
  const std::vector<std::string> expected = {
      "registerCvar show_goal_messages",
      "bindTo show_goal_messages bool",
      "registerCvar show_game_finished_messages",
      "bindTo show_game_finished_messages bool",
      "registerCvar combine_messages",
      "bindTo combine_messages bool",
      "registerCvar pick_message_method",
      "bindTo pick_message_method string",
      "registerCvar display_message_method",
      "bindTo display_message_method string",
      "addOnValueChanged display_message_method",
      "registerCvar display_method_configurable",
      "registerCvar message_scale",
      "bindTo message_scale float",
      "addOnValueChanged message_scale",
      "registerCvar message_position_x",
      "bindTo message_position_x float",
      "addOnValueChanged message_position_x",
      "registerCvar message_position_y",
      "bindTo message_position_y float",
      "addOnValueChanged message_position_y",
      "registerCvar message_anchor_x",
      "bindTo message_anchor_x float",
      "addOnValueChanged message_anchor_x",
      "registerCvar message_anchor_y",
      "bindTo message_anchor_y float",
      "addOnValueChanged message_anchor_y",
      "registerCvar goal_messages",
      "addOnValueChanged goal_messages",
      "registerCvar game_finished_messages",
      "addOnValueChanged game_finished_messages",
      "HookEventPost Function TAGame.Ball_TA.Explode",
      "HookEventPost Function GameEvent_Soccar_TA.ReplayPlayback.BeginState",
      "HookEventPost Function GameEvent_Soccar_TA.ReplayPlayback.EndState",
      "HookEventPost Function GameEvent_Soccar_TA.Countdown.BeginState",
      "HookEventPost Function TAGame.GameEvent_Soccar_TA.EventMatchEnded",
      "HookEventPost Function TAGame.GFxShell_TA.LeaveMatch",
      "GetDataFolder",
      "LoadToastTexture",
      "SetTimeout",
      // The host asks for the font once the window is attached.
      "GetGUIManager",
      "LoadFont",
  };
  EXPECT_EQ(sequence, expected);

  const auto texture = Calls("LoadToastTexture").at(0);
  EXPECT_EQ(texture.Text("name"), "bell");
  EXPECT_EQ(texture.Text("path"), (host->DataFolder() / "assets" / "bell.png").generic_string());
  EXPECT_TRUE(host->Services()->Textures().at(0).found)
      << "the icon is installed beside the module";
  EXPECT_EQ(Calls("SetTimeout").at(0).Number("seconds"), 1.0);
  const auto font = Calls("LoadFont").at(0);
  EXPECT_EQ(font.Text("fontName"), "Ubuntu-Bold-72");
  EXPECT_EQ(font.Text("fileName"), "Ubuntu-Bold.ttf");
  EXPECT_EQ(font.Number("pixelSize"), 72);
}

TEST_F(LoadSequence, ReadyOnlyAfterOneSecondWithTheMethodApplied) {
  EXPECT_FALSE(Plugin().ready);
  host->Advance(0.99);
  EXPECT_FALSE(Plugin().ready);
  EXPECT_EQ(host->Services()->DrawableCount(), 0u);
  const std::size_t mark = Mark();
  host->Advance(0.01);
  EXPECT_TRUE(Plugin().ready);
  EXPECT_EQ(CallNamesSince(mark),
            (std::vector<std::string>{"UnregisterDrawables", "executeCommand", "RegisterDrawable",
                                      "getCvar", "setValue"}));
  EXPECT_EQ(host->Services()->DrawableCount(), 1u);
}

// The lists a player starts with are the ones the default texts give when
// the host reports them: the same items whether or not the texts were ever
// read. Written out here, so a wrong split cannot agree with itself.
TEST_F(LoadSequence, DefaultsMatchTheSplitDefaultTextsAndLoadDoesNotReadTheLists) {
  const std::vector<std::string> goals{"Drink some water!", "Check your posture!"};
  const std::vector<std::string> finished{"Do some push-ups!", "Do some sit-ups!"};
  EXPECT_EQ(Plugin().goalMessages, goals);
  EXPECT_EQ(Plugin().gameFinishedMessages, finished);
  EXPECT_TRUE(Calls("getStringValue").empty());

  Plugin().goalMessages.clear();
  Plugin().gameFinishedMessages.clear();
  Set("goal_messages", "\"Drink some water!,Check your posture!\"");
  Set("game_finished_messages", "\"Do some push-ups!,Do some sit-ups!\"");
  EXPECT_EQ(Plugin().goalMessages, goals);
  EXPECT_EQ(Plugin().gameFinishedMessages, finished);
}

TEST_F(LoadSequence, UnloadTakesDrawingDownWhateverTheMethod) {
  MakeReady();
  Set("display_message_method", "Chat");
  const std::size_t mark = Mark();
  host->Unload();
  const auto calls = CallsSince(mark);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "UnregisterDrawables");
  EXPECT_EQ(calls[1].name, "executeCommand");
  EXPECT_EQ(calls[1].Text("command"), "closemenu tallowmere");
  EXPECT_EQ(calls[1].Number("log"), 0.0);
  EXPECT_FALSE(host->IsLoaded());
  EXPECT_EQ(host->Cvars().Find("goal_messages"), nullptr) << "the host drops what it registered";
}

TEST_F(LoadSequence, LoadsAgainAfterUnloadWithFreshDefaults) {
  MakeReady();
  Set("goal_messages", "X");
  host->Unload();
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  EXPECT_FALSE(Plugin().ready);
  EXPECT_EQ(Plugin().goalMessages.size(), 2u);
  MakeReady();
  EXPECT_TRUE(Plugin().ready);
}
