/*
 * Holds SplitMessages to its splitting rules at comma boundaries. The parameterised test gives
 * each table text an empty vector and compares the whole result, so a lost, extra or trimmed item
 * fails; a separate test starts from a vector that already has an item.
 */
#include "messages/split_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string> items;
};

// Names the case in test listings by its text, not its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

class SplitMessagesTest : public ::testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(SplitMessagesTest, KeepsItemsExactlyAsWritten) {
  std::vector<std::string> items;
  SplitMessages(GetParam().text, items);
  EXPECT_EQ(items, GetParam().items);
}

// A comma ends an item, and what follows the last comma counts only if it isn't empty: "," gives
// one empty item, "A,B," gives two items, "" gives none. The lengths 5 and 3 keep the NUL inside
// the strings, where a bare literal would stop.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitMessagesTest,
    ::testing::Values(SplitCase{"A,B", {"A", "B"}}, SplitCase{"A,B,", {"A", "B"}},
                      SplitCase{",A", {"", "A"}}, SplitCase{"A,,B", {"A", "", "B"}},
                      SplitCase{",", {""}}, SplitCase{",,", {"", ""}}, SplitCase{"", {}},
                      SplitCase{"A", {"A"}},
                      SplitCase{"Drink some water!, Check your posture!",
                                {"Drink some water!", " Check your posture!"}},
                      SplitCase{" \tA\n,B ", {" \tA\n", "B "}},
                      SplitCase{std::string("A\0B,C", 5), {std::string("A\0B", 3), "C"}},
                      SplitCase{"\xff\xfe,\xc3", {"\xff\xfe", "\xc3"}}));

TEST(SplitMessages, AppendsWithoutClearing) {
  std::vector<std::string> items{"kept"};
  SplitMessages("A,B", items);
  EXPECT_EQ(items, (std::vector<std::string>{"kept", "A", "B"}));
}
