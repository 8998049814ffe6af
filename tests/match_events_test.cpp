#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

// Messages shown as chat lines are the easiest to count.
class MatchEvents : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    MakeReady();
    Set("display_message_method", "Chat");
    Set("pick_message_method", "Indexed");
    shownBefore = Shown();
  }
  std::size_t Shown() { return host->Services()->Chat().size(); }
  std::size_t NewlyShown() { return Shown() - shownBefore; }
  std::size_t shownBefore = 0;
};

// A goal in one situation, then in the same situation with one answer of
// the host flipped, and the outcome flips with it: the check that reads that
// answer decides alone, so a plugin that skipped it would fail its row. Where
// the game cannot change one answer alone (leaving every game also takes the
// game state away), the others it changes decide nothing by themselves.
struct GoalCase {
  const char* name;
  std::function<void(host::GameState&)> before;
  std::function<void(host::GameState&)> change;
  bool shown;  // after the change; before it, the opposite
};

void PrintTo(const GoalCase& c, std::ostream* os) {
  *os << c.name;
}

class GoalChecks : public MatchEvents, public ::testing::WithParamInterface<GoalCase> {};

void Online(host::GameState& g) {
  g.mode = host::Mode::Online;
}
void Offline(host::GameState& g) {
  g.mode = host::Mode::Offline;
}
void OnlineSpectating(host::GameState& g) {
  g.mode = host::Mode::Online;
  g.spectator = true;
}
void OnlineInPlaylist9(host::GameState& g) {
  g.mode = host::Mode::Online;
  g.playlist = 9;
}

}  // namespace

TEST_P(GoalChecks, OneAnswerDecides) {
  const GoalCase& c = GetParam();
  StartOnlineMatch();
  c.before(host->Game());
  Goal();
  ASSERT_EQ(NewlyShown(), c.shown ? 0u : 1u) << "before the change";
  c.change(host->Game());
  Goal();
  EXPECT_EQ(NewlyShown(), 1u) << (c.shown ? "shown after the change" : "still just the one");
}

INSTANTIATE_TEST_SUITE_P(
    Situations, GoalChecks,
    ::testing::Values(
        // IsInGame answers when IsInOnlineGame does not.
        GoalCase{"OfflineMatch", [](host::GameState& g) { g.mode = host::Mode::Menu; },
                 [](host::GameState& g) { g.mode = host::Mode::Offline; }, true},
        GoalCase{"Menu", Offline, [](host::GameState& g) { g.mode = host::Mode::Menu; }, false},
        // Freeplay and custom training are offline games: IsInFreeplay, or
        // IsInCustomTraining, alone tells them apart.
        GoalCase{"Freeplay", Offline, [](host::GameState& g) { g.mode = host::Mode::Freeplay; },
                 false},
        GoalCase{"Training", Offline, [](host::GameState& g) { g.mode = host::Mode::Training; },
                 false},
        // A replay watched while a match is loaded: IsInReplay alone.
        GoalCase{"ReplayWatchedInAnOnlineMatch", Online,
                 [](host::GameState& g) { g.watchingReplay = true; }, false},
        GoalCase{"ReplayWatchedInAnOfflineMatch", Offline,
                 [](host::GameState& g) { g.watchingReplay = true; }, false},
        GoalCase{"Spectating", Online, [](host::GameState& g) { g.spectator = true; }, false},
        // The spectator's flag goes unread without a controller, or with a
        // controller that has no player information.
        GoalCase{"SpectatorWithoutController", OnlineSpectating,
                 [](host::GameState& g) { g.hasController = false; }, true},
        GoalCase{"SpectatorWithoutPri", OnlineSpectating,
                 [](host::GameState& g) { g.hasPri = false; }, true},
        GoalCase{"Playlist9", Online, [](host::GameState& g) { g.playlist = 9; }, false},
        GoalCase{"Playlist10", OnlineInPlaylist9, [](host::GameState& g) { g.playlist = 10; },
                 true},
        GoalCase{"NoPlaylist", OnlineInPlaylist9, [](host::GameState& g) { g.playlist.reset(); },
                 true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MatchEvents, ChecksRunInOrderAndStopAtTheFirstFailure) {
  StartOnlineMatch();
  std::size_t mark = Mark();
  Goal();
  EXPECT_EQ(CallNamesSince(mark),
            (std::vector<std::string>{"IsInCustomTraining", "IsInFreeplay", "IsInOnlineGame",
                                      "IsInReplay", "GetPlayerController", "GetPRI", "IsSpectator",
                                      "GetCurrentGameState", "GetPlaylist", "GetPlaylistId",
                                      "LogToChatbox"}));

  host->Game().mode = host::Mode::Offline;
  mark = Mark();
  Goal();
  const auto offline = CallNamesSince(mark);
  ASSERT_GE(offline.size(), 4u);
  EXPECT_EQ(offline[2], "IsInOnlineGame");
  EXPECT_EQ(offline[3], "IsInGame") << "asked only when not online";

  host->Game().mode = host::Mode::Freeplay;
  mark = Mark();
  Goal();
  EXPECT_EQ(CallNamesSince(mark), (std::vector<std::string>{"IsInCustomTraining", "IsInFreeplay"}));
}

TEST_F(MatchEvents, NoGoalMessageBeforeAnyCountdown) {
  host->Game().mode = host::Mode::Online;
  const std::size_t mark = Mark();
  Goal();
  EXPECT_EQ(NewlyShown(), 0u);
  EXPECT_TRUE(CallNamesSince(mark).empty()) << "stops before asking the host anything";
}

TEST_F(MatchEvents, ReplayKeepsGoalsSilentUntilItsEndEvent) {
  StartOnlineMatch();
  Goal();
  ReplayBegin();
  Goal();  // the ball explodes again in the goal replay
  Countdown();
  Goal();
  EXPECT_EQ(NewlyShown(), 1u) << "only the replay end clears the replay";
  ReplayEnd();
  Goal();
  EXPECT_EQ(NewlyShown(), 2u);
}

TEST_F(MatchEvents, SwitchedOffGoalsPickNothing) {
  Set("show_goal_messages", "0");
  StartOnlineMatch();
  Goal();
  EXPECT_EQ(NewlyShown(), 0u);
  EXPECT_EQ(Plugin().goalIndex, 0) << "no pick, so the cursor stays";
}

TEST_F(MatchEvents, EmptyGoalListStillDisplaysTheEmptyText) {
  Set("goal_messages", "\"\"");
  StartOnlineMatch();
  Goal();
  ASSERT_EQ(NewlyShown(), 1u);
  EXPECT_EQ(host->Services()->Chat().back().text, "");
}

TEST_F(MatchEvents, MatchEndThenLeaveGivesOneMessage) {
  StartOnlineMatch();
  MatchEnded();
  LeaveMatch();
  EXPECT_EQ(NewlyShown(), 1u);
  EXPECT_EQ(host->Services()->Chat().back().text, "Do some push-ups!");
  EXPECT_FALSE(Plugin().matchActive);
}

TEST_F(MatchEvents, LeavingAMatchInProgressGivesOneMessageWithoutAnyChecks) {
  StartOnlineMatch();
  host->Game().mode = host::Mode::Freeplay;
  host->Game().spectator = true;
  const std::size_t mark = Mark();
  LeaveMatch();
  EXPECT_EQ(NewlyShown(), 1u);
  EXPECT_EQ(CallNamesSince(mark), std::vector<std::string>{"LogToChatbox"});
  MatchEnded();
  EXPECT_EQ(NewlyShown(), 1u);
}

TEST_F(MatchEvents, SwitchedOffGameFinishedStillEndsTheMatch) {
  Set("show_game_finished_messages", "0");
  StartOnlineMatch();
  MatchEnded();
  Set("show_game_finished_messages", "1");
  LeaveMatch();
  EXPECT_EQ(NewlyShown(), 0u);
  EXPECT_EQ(Plugin().gameFinishedIndex, 0);
}

TEST_F(MatchEvents, RepeatedCountdownsAndReplaysChangeNothingMore) {
  Countdown();
  Countdown();
  ReplayEnd();
  ReplayEnd();
  EXPECT_TRUE(Plugin().matchActive);
  EXPECT_FALSE(Plugin().inReplay);
  MatchEnded();
  EXPECT_EQ(NewlyShown(), 1u);
}

TEST_F(MatchEvents, PicksHappenBeforeReadinessAndAdvanceTheCursor) {
  // A fresh host: not ready for its first second.
  host->Unload();
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  Set("pick_message_method", "Indexed");
  StartOnlineMatch();
  Goal();
  EXPECT_EQ(Plugin().goalIndex, 1) << "picked although nothing is shown yet";
  EXPECT_EQ(Plugin().messageSerial, 0u);
}
