#include "host/console/console.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "sdk/pluginsdk.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : record(log, clock), console(record) {}

  host::ConsoleVariable& Ranged(float min, float max) {
    console.registerCvar("ranged", "0.5", "", true, true, min, true, max, true);
    return *console.Find("ranged");
  }

  host::CallLog log;
  host::Clock clock;
  host::Recorder record;
  host::Console console;
};

struct SetCase {
  const char* typed;
  bool accepted;
  const char* text;
  float number;
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.typed));
}

class RangedSet : public ConsoleTest, public ::testing::WithParamInterface<SetCase> {};

}  // namespace

TEST_P(RangedSet, ParsesAndClampsIntoTheRange) {
  host::ConsoleVariable& variable = Ranged(0.0f, 10.0f);
  const SetCase& c = GetParam();
  EXPECT_EQ(variable.Set(c.typed), c.accepted);
  EXPECT_EQ(variable.text(), c.text);
  EXPECT_EQ(variable.number(), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RangedSet,
    ::testing::Values(SetCase{"3", true, "3", 3.0f}, SetCase{" 2.5 ", true, " 2.5 ", 2.5f},
                      SetCase{"11", true, "10", 10.0f}, SetCase{"-3", true, "0", 0.0f},
                      SetCase{"inf", true, "10", 10.0f}, SetCase{"-0", true, "-0", -0.0f},
                      SetCase{"true", true, "1", 1.0f}, SetCase{"1e1", true, "1e1", 10.0f},
                      SetCase{"nan", false, "0.5", 0.5f}, SetCase{"abc", false, "0.5", 0.5f},
                      SetCase{"", false, "0.5", 0.5f}, SetCase{"3x", false, "0.5", 0.5f}));

TEST_F(ConsoleTest, CellsAreWrittenBeforeEveryCallbackEvenForAnUnchangedValue) {
  auto* variable = static_cast<host::ConsoleVariable*>(
      console.registerCvar("method", "Default", "", false, false, 0, false, 0, true));
  auto cell = std::make_shared<std::string>();
  variable->bindTo(cell);
  EXPECT_EQ(*cell, "Default") << "binding fills the cell at once";
  std::vector<std::string> seen;
  variable->addOnValueChanged([&](std::string old, CVarWrapper changed) {
    seen.push_back(old + "->" + *cell + "/" + changed.getStringValue());
  });
  console.Execute("method Chat");
  console.Execute("method Chat");
  EXPECT_EQ(seen, (std::vector<std::string>{"Default->Chat/Chat", "Chat->Chat/Chat"}));
}

TEST_F(ConsoleTest, BoolAndFloatCellsFollowTheNumber) {
  auto* variable = static_cast<host::ConsoleVariable*>(
      console.registerCvar("flag", "1", "", true, true, 0, true, 1, true));
  auto flag = std::make_shared<bool>(false);
  auto number = std::make_shared<float>(0.0f);
  variable->bindTo(flag);
  variable->bindTo(number);
  EXPECT_TRUE(*flag);
  variable->setValue(0);
  EXPECT_FALSE(*flag);
  EXPECT_EQ(*number, 0.0f);
  EXPECT_EQ(log.Calls().back().name, "setValue") << "the plugin's own sets are recorded";
}

TEST_F(ConsoleTest, CommandsAsAPlayerTypesThem) {
  console.registerCvar("list", "A,B", "", true, false, 0, false, 0, true);
  std::vector<std::string> menus;
  console.OnMenuCommand(
      [&](bool open, const std::string& name) { menus.push_back((open ? "+" : "-") + name); });

  EXPECT_EQ(console.Execute("list \"A, B,\""), host::Console::Outcome::Set);
  EXPECT_EQ(console.Find("list")->text(), "A, B,") << "quotes removed, blanks kept";
  EXPECT_EQ(console.Execute("list X Y"), host::Console::Outcome::Set);
  EXPECT_EQ(console.Find("list")->text(), "X Y") << "the value is the rest of the line";
  EXPECT_EQ(console.Execute("list "), host::Console::Outcome::Set);
  EXPECT_EQ(console.Find("list")->text(), "");
  EXPECT_EQ(console.Execute("list X"), host::Console::Outcome::Set);
  EXPECT_EQ(console.Reply(), "");
  EXPECT_EQ(console.Execute("list"), host::Console::Outcome::Shown) << "a name alone shows it";
  EXPECT_EQ(console.Reply(), "list = \"X\"");
  EXPECT_EQ(console.Find("list")->text(), "X");
  EXPECT_EQ(console.Execute("nosuch 1"), host::Console::Outcome::Unknown);
  EXPECT_EQ(console.Execute("   "), host::Console::Outcome::Empty);
  EXPECT_EQ(console.Execute("openmenu tallowmere"), host::Console::Outcome::Menu);
  EXPECT_EQ(console.Execute("closemenu tallowmere"), host::Console::Outcome::Menu);
  EXPECT_EQ(menus, (std::vector<std::string>{"+tallowmere", "-tallowmere"}));
}

// A number the range clamps is answered with what it became; one inside the
// range, or a word, is answered with nothing.
TEST_F(ConsoleTest, AClampedValueIsAnsweredWithWhatItBecame) {
  console.registerCvar("message_scale", "5", "", true, true, 0, true, 10, true);
  struct Case {
    const char* line;
    const char* reply;
  };
  const Case cases[] = {
      {"message_scale 11", "message_scale 11 \u2192 10 (its maximum)"},
      {"message_scale -2.5", "message_scale -2.5 \u2192 0 (its minimum)"},
      {"message_scale 7", ""},
      {"message_scale true", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console.Execute(c.line), host::Console::Outcome::Set) << c.line;
    EXPECT_EQ(console.Reply(), c.reply) << c.line;
  }
}

// A value the host cannot keep, or keeps other than the player meant, is
// answered with why: a ranged variable's refusal names its range, and a
// quote that is never closed is kept and said.
TEST_F(ConsoleTest, ARefusedOrUnclosedValueIsAnsweredWithWhy) {
  console.registerCvar("message_scale", "5", "", true, true, 0, true, 10, true);
  console.registerCvar("above", "5", "", true, true, 1, false, 0, true);
  console.registerCvar("list", "A", "", true, false, 0, false, 0, true);
  struct Case {
    const char* line;
    host::Console::Outcome outcome;
    const char* reply;
    const char* kept;  // the variable's text afterwards
  };
  using Outcome = host::Console::Outcome;
  const Case cases[] = {
      {"message_scale 5abc", Outcome::Refused,
       "'5abc' is not a number: message_scale takes a number from 0 to 10 (true and false are 1 "
       "and 0); it keeps its value",
       "5"},
      {"message_scale ", Outcome::Refused,
       "'' is not a number: message_scale takes a number from 0 to 10 (true and false are 1 and "
       "0); it keeps its value",
       "5"},
      {"above x", Outcome::Refused,
       "'x' is not a number: above takes a number of at least 1 (true and false are 1 and 0); it "
       "keeps its value",
       "5"},
      {"list \"abc", Outcome::Set,
       "list's value begins with a double quote that is never closed: the quote is kept as part "
       "of the value",
       "\"abc"},
      {"list \"", Outcome::Set,
       "list's value begins with a double quote that is never closed: the quote is kept as part "
       "of the value",
       "\""},
      {"list \"a,b\"", Outcome::Set, "", "a,b"},
      {"list a\"b", Outcome::Set, "", "a\"b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console.Execute(c.line), c.outcome) << c.line;
    EXPECT_EQ(console.Reply(), c.reply) << c.line;
    const std::string name(c.line, std::string(c.line).find(' '));
    EXPECT_EQ(console.Find(name)->text(), c.kept) << c.line;
  }
}

// Whatever a value holds, its quoted form typed back gives the same bytes;
// typed values that are not wholly quoted stay as typed.
TEST_F(ConsoleTest, QuotedValuesReadBackByteForByte) {
  console.registerCvar("list", "", "", true, false, 0, false, 0, true);
  const std::string values[] = {"",
                                " ",
                                "  leading, and trailing  ",
                                "A,,B,",
                                "\"",
                                "\"\"",
                                "say \"hi\"",
                                "\"wholly quoted\"",
                                "back\\slash\\",
                                "\\\"",
                                "\\n is not a line feed",
                                "line\nfeed\r\n",
                                "tab\there #1",
                                std::string("nul\0inside", 11),
                                "\xC3\xBC"
                                "ber \xE2\x9C\x93"};
  for (const std::string& value : values) {
    SCOPED_TRACE(::testing::PrintToString(value));
    const std::string quoted = host::Console::QuoteValue(value);
    EXPECT_EQ(quoted.find('\n'), std::string::npos) << "one line";
    ASSERT_EQ(console.Execute("list " + quoted), host::Console::Outcome::Set);
    EXPECT_EQ(console.Find("list")->text(), value);
  }

  const std::pair<const char*, const char*> typed[] = {
      {"list C:\\games\\x", "C:\\games\\x"},      // unquoted: as typed
      {"list \"C:\\games\\x\"", "C:\\games\\x"},  // other backslashes are themselves
      {"list \"a\" b", "\"a\" b"},                // not wholly quoted
      {"list \"A, B,\"  ", "\"A, B,\"  "},        // blanks after the quote
      {"list \"", "\""},                          // a lone quote
      {"list \"\\\"", "\\"},                      // a backslash before the closing quote
  };
  for (const auto& [line, text] : typed) {
    SCOPED_TRACE(line);
    ASSERT_EQ(console.Execute(line), host::Console::Outcome::Set);
    EXPECT_EQ(console.Find("list")->text(), text);
  }
}

TEST_F(ConsoleTest, HostCommandsTakeTheRestOfTheLine) {
  std::vector<std::string> heard;
  console.AddCommand("echo", [&](const std::string& arguments) { heard.push_back(arguments); });
  EXPECT_EQ(console.Execute("echo"), host::Console::Outcome::Command);
  EXPECT_EQ(console.Execute("  echo \"a b\""), host::Console::Outcome::Command);
  EXPECT_EQ(heard, (std::vector<std::string>{"", "a b"}));
}

TEST_F(ConsoleTest, NullWrappersAnswerHarmlessly) {
  CVarWrapper missing(console.getCvar("missing"));
  EXPECT_TRUE(missing.IsNull());
  EXPECT_EQ(missing.getStringValue(), "");
  EXPECT_FALSE(missing.getBoolValue());
  EXPECT_EQ(missing.getFloatValue(), 0.0f);
  missing.setValue(1);
  missing.bindTo(std::make_shared<bool>());
  missing.addOnValueChanged([](std::string, CVarWrapper) {});

  PlayerControllerWrapper controller;
  EXPECT_FALSE(controller);
  EXPECT_FALSE(controller.GetPRI());
  EXPECT_FALSE(controller.GetPRI().IsSpectator());
  ServerWrapper server;
  EXPECT_FALSE(server.GetPlaylist());
  EXPECT_EQ(server.GetPlaylist().GetPlaylistId(), 0);
  CanvasWrapper canvas(nullptr);
  EXPECT_EQ(canvas.GetSize().X, 0);
  canvas.DrawString("x", 1, 1, true, false);
  GameWrapper game(nullptr);
  EXPECT_FALSE(game.IsInGame());
  EXPECT_EQ(game.GetGUIManager().GetFont("any"), nullptr);
}
