// The transcript's lines: calls and screens as JSON, texts as texts and
// numbers as numbers, whatever bytes a message holds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json_reader.h"
#include "json_text.h"
#include "transcript.h"

namespace {

using sim::TranscriptWriter;

// A message as the screen reports it, over no backdrop.
sim::VisibleMessage Message(std::string method, std::string text, sim::Rect rect, double since,
                            std::string drawn, int missingGlyphs, sim::Rect shown, std::string cut,
                            std::string shownText, std::string line, std::string controls,
                            int controlCount, std::string drawnInstead) {
  sim::VisibleMessage message;
  message.method = std::move(method);
  message.text = std::move(text);
  message.rect = rect;
  message.since = since;
  message.drawn = std::move(drawn);
  message.missingGlyphs = missingGlyphs;
  message.shown = shown;
  message.cut = std::move(cut);
  message.shownText = std::move(shownText);
  message.line = std::move(line);
  message.controls = std::move(controls);
  message.controlCount = controlCount;
  message.drawnInstead = std::move(drawnInstead);
  return message;
}

TEST(TranscriptTest, CallLineNamesEveryArgumentWithItsType) {
  host::Call toast;
  toast.time = 3.25;
  toast.name = "Toast";
  toast.arguments = {{"title", std::string("Tallowmere")},
                     {"text", std::string("Drink some water!")},
                     {"texture", std::string("bell")},
                     {"timeout", double{4.0f}},
                     {"toastType", std::int64_t{0}},
                     {"width", double{290.0f}},
                     {"height", double{60.0f}}};
  EXPECT_EQ(TranscriptWriter::CallLine(toast),
            R"({"t": 3.25, "call": "Toast", "args": {"title": "Tallowmere", )"
            R"("text": "Drink some water!", "texture": "bell", "timeout": 4, "toastType": 0, )"
            R"("width": 290, "height": 60}})");

  host::Call command;
  command.time = 1.016666;
  command.name = "executeCommand";
  command.arguments = {{"command", std::string("openmenu tallowmere")}, {"log", false}};
  EXPECT_EQ(TranscriptWriter::CallLine(command),
            R"({"t": 1.016666, "call": "executeCommand", "args": )"
            R"({"command": "openmenu tallowmere", "log": false}})");
}

TEST(TranscriptTest, NumbersFromFloatsKeepTheirShortForm) {
  struct Case {
    double value;
    const char* json;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {double{0.37f}, "0.37"}, {double{399.6f}, "399.6"},
      {double{-0.0f}, "0"},    {0.1, "0.1"},  // a double that no float equals keeps its own digits
      {double{inf}, "null"},   {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(sim::JsonNumber(c.value), c.json) << c.value;
}

TEST(TranscriptTest, TextsOfAnyBytesStayValidJson) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"say \"hi\"\\now", R"("say \"hi\"\\now")"},
      {"two\nlines\tand\x01", R"("two\nlines\tand\u0001")"},
      {"100% ##done", R"("100% ##done")"},
      {"caf\xC3\xA9 \xE2\x9C\x93", "\"caf\xC3\xA9 \xE2\x9C\x93\""},
      {"bad \xFF byte", R"("bad \ufffd byte")"},
      {"cut \xC3", R"("cut \ufffd")"},
      {"overlong \xC0\xAF", R"("overlong \ufffd\ufffd")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
  };
  for (const Case& c : cases) {
    const std::string json = sim::JsonString(c.text);
    EXPECT_EQ(json, c.json);
    EXPECT_TRUE(ParseJson(json).has_value()) << json;
  }
}

TEST(TranscriptTest, ScreenLineGivesTheNewestMessageAndTheOthersStillShowing) {
  sim::Screen screen;
  EXPECT_EQ(TranscriptWriter::ScreenLine(7.0, screen), R"({"t": 7, "screen": {}})");

  const sim::Rect chat{34, 34, 120.5f, 22};
  const sim::Rect canvas{641.1f, 359.6f, 637.8f, 80};
  screen.messages.push_back(
      Message("Chat", "Stretch!", chat, 1.0, "Stretch!", 0, chat, "", "", "Stretch!", "", 0, ""));
  screen.messages.push_back(Message("Default", "Drink some water!", canvas, 2.0,
                                    "Drink some water!", 0, canvas, "", "", "Drink some water!", "",
                                    0, ""));
  const std::string line = TranscriptWriter::ScreenLine(2.016666, screen);
  EXPECT_EQ(line, R"({"t": 2.016666, "screen": {"text": "Drink some water!", "method": "Default", )"
                  R"("rect": {"x": 641.1, "y": 359.6, "width": 637.8, "height": 80}, )"
                  R"("also": [{"text": "Stretch!", "method": "Chat", )"
                  R"("rect": {"x": 34, "y": 34, "width": 120.5, "height": 22}}]}})");
  EXPECT_TRUE(ParseJson(line).has_value());
}

// What the player sees is "text"; the text as written and the part in view
// come along only when they differ from it.
TEST(TranscriptTest, AMessageWithMissingGlyphsOrCutSaysSo) {
  sim::Screen screen;
  screen.messages.push_back(Message("NewDefault", "N\u2019oublie pas",
                                    sim::Rect{-192, 300, 2304, 80}, 1.0, "N?oublie pas", 1,
                                    sim::Rect{0, 300, 1715, 80}, "cut at the window's edge",
                                    "oublie pas", "N?oublie pas", "", 0, "?"));
  const std::string line = TranscriptWriter::ScreenLine(1.0, screen);
  EXPECT_EQ(line, R"({"t": 1, "screen": {"text": "N?oublie pas", "method": "NewDefault", )"
                  R"("rect": {"x": -192, "y": 300, "width": 2304, "height": 80}, )"
                  "\"written\": \"N\u2019oublie pas\", \"missingGlyphs\": 1, "
                  R"("shown": {"x": 0, "y": 300, "width": 1715, "height": 80}, )"
                  R"("cut": "cut at the window's edge"}})");
  EXPECT_TRUE(ParseJson(line).has_value());
}

}  // namespace
