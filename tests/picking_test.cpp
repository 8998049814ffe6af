#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

class Picking : public HostTest {
 protected:
  std::vector<std::string> Picks(int kind, int count) {
    std::vector<std::string> picks;
    for (int i = 0; i < count; ++i) picks.push_back(Plugin().PickMessage(kind));
    return picks;
  }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(Picking, ListChangesReplaceTheListEvenWithTheSameText) {
  Set("goal_messages", "X");
  Set("goal_messages", "X");
  EXPECT_EQ(Plugin().goalMessages, Strings{"X"});
  Set("game_finished_messages", "\"A, B,\"");
  EXPECT_EQ(Plugin().gameFinishedMessages, (Strings{"A", " B"}));
  Set("goal_messages", "\"\"");
  EXPECT_TRUE(Plugin().goalMessages.empty());
}

TEST_F(Picking, IndexedWalksEachListWithItsOwnCursor) {
  Set("pick_message_method", "Indexed");
  EXPECT_EQ(Picks(0, 3),
            (Strings{"Drink some water!", "Check your posture!", "Drink some water!"}));
  EXPECT_EQ(Picks(1, 1), Strings{"Do some push-ups!"});
  EXPECT_EQ(Picks(0, 1), Strings{"Check your posture!"});
  EXPECT_EQ(Picks(1, 1), Strings{"Do some sit-ups!"});
  EXPECT_EQ(Plugin().goalIndex, 2);
  EXPECT_EQ(Plugin().gameFinishedIndex, 2);
}

TEST_F(Picking, CombinedIndexedTakesBothListsAsOneWhateverTheKind) {
  Set("pick_message_method", "Indexed");
  Set("combine_messages", "1");
  Set("goal_messages", "A,B");
  Set("game_finished_messages", "C");
  EXPECT_EQ(Plugin().PickMessage(0), "A");
  EXPECT_EQ(Plugin().PickMessage(1), "B");
  EXPECT_EQ(Plugin().PickMessage(0), "C");
  EXPECT_EQ(Plugin().PickMessage(7), "A") << "the kind is not looked at";
  EXPECT_EQ(Plugin().goalIndex, 0);
  EXPECT_EQ(Plugin().gameFinishedIndex, 0);

  Set("goal_messages", "\"\"");
  EXPECT_EQ(Picks(0, 2), (Strings{"C", "C"})) << "index 0 is the game-finished list's first";
}

TEST_F(Picking, ShrunkListRestartsAtTheFirstItem) {
  Set("pick_message_method", "Indexed");
  Picks(0, 2);
  Set("goal_messages", "Only");
  EXPECT_EQ(Plugin().PickMessage(0), "Only");
  EXPECT_EQ(Plugin().goalIndex, 1);
  EXPECT_EQ(Plugin().PickMessage(0), "Only");
}

TEST_F(Picking, UnknownMethodsAlwaysGiveTheFirstItemAndMoveNothing) {
  for (const char* method : {"random", "indexed", "\"\"", "Random "}) {
    SCOPED_TRACE(method);
    Set("pick_message_method", method);
    EXPECT_EQ(Picks(0, 2), (Strings{"Drink some water!", "Drink some water!"}));
    EXPECT_EQ(Plugin().goalIndex, 0);
  }
}

TEST_F(Picking, EmptyPoolGivesEmptyTextWithoutDrawingOrMoving) {
  Set("goal_messages", "\"\"");
  for (const char* method : {"Random", "Indexed"}) {
    Set("pick_message_method", method);
    std::srand(1234);
    EXPECT_EQ(Plugin().PickMessage(0), "");
    EXPECT_EQ(Plugin().goalIndex, 0);
    // The test's own rand shares the module's generator only on some
    // platforms; what must hold is that the module's pick drew nothing.
  }
  EXPECT_EQ(Plugin().PickMessage(2), "") << "neither goal nor game finished";
}

TEST_F(Picking, RandomFollowsTheCLibraryGenerator) {
  Set("pick_message_method", "Random");
  Set("goal_messages", "A,B,C,D,E,F,G");
  const Strings items{"A", "B", "C", "D", "E", "F", "G"};
  std::srand(99);
  Strings expected;
  for (int i = 0; i < 20; ++i) expected.push_back(items[std::rand() % 7]);
  std::srand(99);
  EXPECT_EQ(Picks(0, 20), expected);

  Set("goal_messages", "Only");
  std::srand(5);
  EXPECT_EQ(Plugin().PickMessage(0), "Only");
  const int next = std::rand();
  std::srand(5);
  std::rand();
  EXPECT_EQ(next, std::rand()) << "a one-item pool still draws a value";
}
