#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "host_fixture.h"

namespace {

class Display : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    MakeReady();
  }
  // A goal in a running online match, shown for four seconds.
  void ScoreGoal() {
    if (!Plugin().matchActive) StartOnlineMatch();
    Goal();
  }
  int Configurable() {
    return static_cast<int>(host->Cvars().Find("display_method_configurable")->number());
  }
};

}  // namespace

TEST_F(Display, NothingShowsInTheFirstSecond) {
  host->Unload();
  const std::size_t mark = Mark();
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  Set("message_scale", "3");
  StartOnlineMatch();
  Goal();
  EXPECT_EQ(Plugin().messageSerial, 0u);
  EXPECT_EQ(Plugin().currentMessage, "");
  EXPECT_EQ(Calls("SetTimeout", mark).size(), 1u) << "only the ready timer";
}

TEST_F(Display, OnScreenMessageClearsAfterItsDuration) {
  Set("pick_message_method", "Indexed");
  ScoreGoal();
  EXPECT_EQ(Plugin().currentMessage, "Drink some water!");
  EXPECT_EQ(CurrentText(), "Drink some water!");
  host->Advance(3.99);
  EXPECT_EQ(CurrentText(), "Drink some water!");
  host->Advance(0.01);
  EXPECT_EQ(CurrentText(), "");
}

TEST_F(Display, ANewerMessageIsNeverCutShortByAnOlderTimer) {
  // 4 s message at t=1, a 1 s preview at t=2: the preview replaces it at
  // once, the screen is empty at t=3, and the first timer at t=5 does nothing.
  Set("pick_message_method", "Indexed");
  ScoreGoal();
  host->Advance(1.0);
  Set("message_scale", "4");
  EXPECT_EQ(CurrentText(), "Example text!");
  host->Advance(1.0);
  EXPECT_EQ(CurrentText(), "");
  Plugin().currentMessage = "planted";
  host->Advance(2.5);
  EXPECT_EQ(Plugin().currentMessage, "planted") << "the stale timer left it alone";
}

TEST_F(Display, EqualDurationsOneSecondApartLastAFullDurationAfterTheSecond) {
  Set("pick_message_method", "Indexed");
  ScoreGoal();
  host->Advance(1.0);
  Goal();
  EXPECT_EQ(CurrentText(), "Check your posture!");
  host->Advance(3.5);
  EXPECT_EQ(CurrentText(), "Check your posture!");
  host->Advance(0.5);
  EXPECT_EQ(CurrentText(), "");
}

TEST_F(Display, NotificationWhileOffSwitchesNotificationsOnForTheToastOnly) {
  Set("display_message_method", "Notification");
  ASSERT_EQ(host->Execute("cl_notifications_enabled_beta 0"), host::Console::Outcome::Set);
  StartOnlineMatch();
  const std::size_t mark = Mark();
  Goal();
  std::vector<host::Call> actions;
  for (const host::Call& call : CallsSince(mark)) {
    if (call.name == "executeCommand" || call.name == "Toast") actions.push_back(call);
  }
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].Text("command"), "cl_notifications_enabled_beta 1");
  EXPECT_EQ(actions[1].name, "Toast");
  EXPECT_EQ(actions[2].Text("command"), "cl_notifications_enabled_beta 0");
  EXPECT_TRUE(host->Services()->Toasts().back().notificationsEnabled);
  EXPECT_FALSE(host->Cvars().Find("cl_notifications_enabled_beta")->flag());

  const host::Call& toast = actions[1];
  EXPECT_EQ(toast.Text("title"), "Tallowmere");
  EXPECT_EQ(toast.Text("texture"), "bell");
  EXPECT_EQ(toast.Number("timeout"), 4.0);
  EXPECT_EQ(toast.Number("toastType"), 0);
  EXPECT_EQ(toast.Number("width"), 290.0);
  EXPECT_EQ(toast.Number("height"), 60.0);
}

// The host's second argument echoes a command into its console log; the
// plugin's own commands are never echoed.
TEST_F(Display, EveryCommandThePluginRunsIsUnlogged) {
  const std::size_t mark = Mark();
  Set("display_message_method", "NewDefault");
  Set("display_message_method", "Notification");
  ASSERT_EQ(host->Execute("cl_notifications_enabled_beta 0"), host::Console::Outcome::Set);
  ScoreGoal();
  host->Unload();
  std::vector<std::string> commands;
  for (const host::Call& call : CallsSince(mark)) {
    if (call.name != "executeCommand") continue;
    commands.push_back(call.Text("command"));
    const host::Argument* log = call.Find("log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(std::get<bool>(log->value), false) << call.Text("command");
  }
  EXPECT_EQ(commands,
            (std::vector<std::string>{"closemenu tallowmere", "openmenu tallowmere",
                                      "closemenu tallowmere", "cl_notifications_enabled_beta 1",
                                      "cl_notifications_enabled_beta 0", "closemenu tallowmere"}));
}

TEST_F(Display, NotificationWhileOnIsTheToastAlone) {
  Set("display_message_method", "Notification");
  StartOnlineMatch();
  const std::size_t mark = Mark();
  Goal();
  std::vector<std::string> actions;
  for (const std::string& name : CallNamesSince(mark)) {
    if (name == "executeCommand" || name == "Toast") actions.push_back(name);
  }
  EXPECT_EQ(actions, std::vector<std::string>{"Toast"});
}

struct MethodCase {
  const char* method;
  const char* chat;   // chat line shown, or null
  const char* toast;  // toast text, or null
  bool drawable;
  bool window;
  int configurable;
};

void PrintTo(const MethodCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.method));
}

class MethodChange : public Display, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodChange, PreviewsThenAppliesTheNewMethod) {
  const MethodCase& c = GetParam();
  const std::uint32_t serial = Plugin().messageSerial;
  Set("display_message_method", std::string("\"") + c.method + "\"");
  const auto& chat = host->Services()->Chat();
  const auto& toasts = host->Services()->Toasts();
  if (c.chat) {
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].text, c.chat);
    EXPECT_EQ(chat[0].sender, "Tallowmere");
  } else {
    EXPECT_TRUE(chat.empty());
  }
  if (c.toast) {
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, c.toast);
    EXPECT_EQ(toasts[0].seconds, 1.0f);
  } else {
    EXPECT_TRUE(toasts.empty());
  }
  EXPECT_EQ(Plugin().messageSerial, serial + 1) << "every accepted message counts";
  EXPECT_EQ(host->Services()->DrawableCount(), c.drawable ? 1u : 0u);
  EXPECT_EQ(host->IsWindowOpen(), c.window);
  EXPECT_EQ(Configurable(), c.configurable);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodChange,
    ::testing::Values(MethodCase{"Default", nullptr, nullptr, true, false, 1},
                      MethodCase{"NewDefault", nullptr, nullptr, false, true, 1},
                      MethodCase{"Notification", nullptr, "Example text!", false, false, 0},
                      MethodCase{"Chat", "Example text!", nullptr, false, false, 0},
                      MethodCase{"chat", nullptr, nullptr, false, false, 0},
                      MethodCase{"Default ", nullptr, nullptr, false, false, 0},
                      MethodCase{"", nullptr, nullptr, false, false, 0}));

TEST_F(Display, LayoutChangesPreviewOnlyOnScreen) {
  const std::uint32_t serial = Plugin().messageSerial;
  Set("message_position_x", "0.25");
  EXPECT_EQ(Plugin().messageSerial, serial + 1);
  EXPECT_EQ(CurrentText(), "Example text!");
  for (const char* method : {"Chat", "Notification"}) {
    Set("display_message_method", method);
    const std::uint32_t before = Plugin().messageSerial;
    for (const char* name : {"message_scale", "message_position_x", "message_position_y",
                             "message_anchor_x", "message_anchor_y"}) {
      Set(name, "0.5");
    }
    EXPECT_EQ(Plugin().messageSerial, before) << method;
  }
}

TEST_F(Display, SwitchingAwayLeavesPendingTextUndrawnAndBackShowsTheExample) {
  Set("pick_message_method", "Indexed");
  ScoreGoal();
  Set("display_message_method", "Chat");
  EXPECT_EQ(Plugin().currentMessage, "Drink some water!") << "left in place, undrawn";
  EXPECT_EQ(host->Services()->DrawableCount(), 0u);
  Set("display_message_method", "Default");
  EXPECT_EQ(CurrentText(), "Example text!");
  host->Advance(1.0);
  EXPECT_EQ(CurrentText(), "");
}

TEST_F(Display, EmptyTextGoesTheSameWayAsAnyOther) {
  Set("goal_messages", "\"\"");
  ScoreGoal();
  EXPECT_EQ(CurrentText(), "");
  EXPECT_EQ(Calls("SetTimeout").back().Number("seconds"), 4.0);
  Set("display_message_method", "Chat");
  Goal();
  EXPECT_EQ(host->Services()->Chat().back().text, "");
  Set("display_message_method", "Notification");
  Goal();
  EXPECT_EQ(host->Services()->Toasts().back().text, "");
  EXPECT_EQ(host->Services()->Toasts().back().title, "Tallowmere");
}

TEST_F(Display, ApplyingTwiceKeepsOneDrawableAndReopensTheWindow) {
  Plugin().ApplyDisplayMethod();
  Plugin().ApplyDisplayMethod();
  EXPECT_EQ(host->Services()->DrawableCount(), 1u);

  Set("display_message_method", "NewDefault");
  const std::size_t mark = Mark();
  Plugin().ApplyDisplayMethod();
  Plugin().ApplyDisplayMethod();
  std::vector<std::string> commands;
  for (const host::Call& call : CallsSince(mark)) {
    if (call.name == "executeCommand") commands.push_back(call.Text("command"));
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"closemenu tallowmere", "openmenu tallowmere",
                                                "closemenu tallowmere", "openmenu tallowmere"}));
  EXPECT_TRUE(host->IsWindowOpen());
}

TEST_F(Display, MethodChangeBeforeReadyAppliesWithoutShowing) {
  host->Unload();
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  Set("display_message_method", "Chat");
  EXPECT_TRUE(host->Services()->Chat().empty());
  EXPECT_EQ(Configurable(), 0) << "applied although not ready";
  host->Advance(1.0);
  EXPECT_TRUE(Plugin().ready);
  EXPECT_TRUE(host->Services()->Chat().empty()) << "the ready timer shows nothing itself";
}
