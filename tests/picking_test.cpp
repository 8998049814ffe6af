/*
 * Checks which text PickMessage returns and what a pick leaves behind, for the Indexed and Random
 * methods, over one list or both combined. The tests write settings with Set, which refills the
 * plugin's lists, and then call PickMessage directly. Indexed picks are judged by their texts and
 * by the cursors goalIndex and gameFinishedIndex. Random picks are judged by reseeding the C
 * library generator that module and test share, so the order of seeding, picking and drawing
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

class Picking : public HostTest {
 protected:
  // Picks in call order, keeping the cursor or generator where the last pick left it, so a later
  // call carries on from there.
  std::vector<std::string> Picks(int kind, int count) {
    std::vector<std::string> picks;
    for (int i = 0; i < count; ++i) picks.push_back(Plugin().PickMessage(kind));
    return picks;
  }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(Picking, ListChangesReplaceTheListEvenWithTheSameText) {
  // The value is set twice because a list that was appended to would hold X twice.
  Set("goal_messages", "X");
  Set("goal_messages", "X");
  EXPECT_EQ(Plugin().goalMessages, Strings{"X"});
  // The space before B is kept, and the trailing comma adds no empty item.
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
  // A cursor holds the next index and wraps only at the next pick: four picks from two items move
  // it 1, 2, 1, 2, so it rests past the end.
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
  // Leaves the cursor at 2, past the end of the one-item list set next.
  Picks(0, 2);
  Set("goal_messages", "Only");
  EXPECT_EQ(Plugin().PickMessage(0), "Only");
  EXPECT_EQ(Plugin().goalIndex, 1);
  EXPECT_EQ(Plugin().PickMessage(0), "Only");
}

TEST_F(Picking, UnknownMethodsAlwaysGiveTheFirstItemAndMoveNothing) {
  // Method names match exactly: a different case or a trailing space makes them unknown.
  for (const char* method : {"random", "indexed", "\"\"", "Random "}) {
    SCOPED_TRACE(method);
    Set("pick_message_method", method);
    EXPECT_EQ(Picks(0, 2), (Strings{"Drink some water!", "Drink some water!"}));
    EXPECT_EQ(Plugin().goalIndex, 0);
  }
}

TEST_F(Picking, EmptyPoolGivesEmptyTextWithoutDrawingOrMoving) {
  // The module and this test draw from the one C library generator, so what
  // the pick drew shows in the values this test draws next.
  std::srand(1234);
  // The next value after reseeding tells how many were drawn: first means none, second means one.
  const int first = std::rand();
  const int second = std::rand();
  for (const char* method : {"Random", "Indexed"}) {
    SCOPED_TRACE(method);
    Set("pick_message_method", method);
    Set("goal_messages", "\"\"");
    std::srand(1234);
    EXPECT_EQ(Plugin().PickMessage(0), "");
    EXPECT_EQ(Plugin().PickMessage(0), "");
    EXPECT_EQ(std::rand(), first) << "the empty pool drew nothing";
    EXPECT_EQ(Plugin().goalIndex, 0);

    // The same generator moves when the pool has an item to draw for.
    Set("goal_messages", "Only");
    std::srand(1234);
    Plugin().PickMessage(0);
    EXPECT_EQ(std::rand(), std::string(method) == "Random" ? second : first);
  }
  Set("pick_message_method", "Random");
  Set("goal_messages", "\"\"");
  Set("combine_messages", "1");
  Set("game_finished_messages", "\"\"");
  std::srand(1234);
  EXPECT_EQ(Plugin().PickMessage(0), "") << "both lists empty";
  EXPECT_EQ(std::rand(), first);
  Set("combine_messages", "0");
  // There is no reseeding here: the check above used up first, so an untouched generator gives
  // second.
  EXPECT_EQ(Plugin().PickMessage(2), "") << "neither goal nor game finished";
  EXPECT_EQ(std::rand(), second) << "an unknown kind draws nothing either";
}

TEST_F(Picking, RandomFollowsTheCLibraryGenerator) {
  Set("pick_message_method", "Random");
  Set("goal_messages", "A,B,C,D,E,F,G");
  const Strings items{"A", "B", "C", "D", "E", "F", "G"};
  std::srand(99);
  Strings expected;
  // One draw per pick, reduced modulo the seven items; a pick drawing twice would shift all later
  // ones.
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

// The combined pool is the goal list followed by the game-finished list: a
// drawn index past the goal list lands on the game-finished list.
TEST_F(Picking, CombinedRandomMapsPastTheGoalListOntoTheGameFinishedList) {
  Set("pick_message_method", "Random");
  Set("combine_messages", "1");
  Set("goal_messages", "A,B");
  Set("game_finished_messages", "C,D,E");
  const Strings pool{"A", "B", "C", "D", "E"};
  std::srand(7);
  Strings expected;
  // With two goal items, a remainder of 3 is D, the game-finished list's index 1.
  for (int i = 0; i < 40; ++i) expected.push_back(pool[std::rand() % 5]);
  ASSERT_NE(std::find(expected.begin(), expected.end(), "E"), expected.end())
      << "the seed must reach the last item";
  std::srand(7);
  EXPECT_EQ(Picks(1, 20), Strings(expected.begin(), expected.begin() + 20));
  // Carries on from the same seed, hence the second half of expected.
  EXPECT_EQ(Picks(0, 20), Strings(expected.begin() + 20, expected.end()))
      << "the kind is not looked at";
}
