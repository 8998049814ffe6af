// What the page asks of the preview library: when to fetch the CJK font (for
// Chinese, Japanese or Korean reminders that a method drawing in the canvas
// font shows, and for nothing else: an emoji's U+FE0F, the overlay, whose
// font cannot draw them anyway), and what to call each display method.

#include <gtest/gtest.h>

#include <string>

#include "host/drawing/cjk.h"
#include "host/simulated_host.h"
#include "method_labels.h"
#include "reminder_fonts.h"

namespace {

TEST(CjkCharacters, OnlyTheThreeScriptsCount) {
  struct Case {
    const char* text;
    bool cjk;
  };
  const Case cases[] = {
      {"Drink some water!", false},
      {"Gr\u00f6\u00dfe, caf\u00e9 \u2013 \u20ac \u041f\u0435\u0439", false},
      // A heart emoji: U+2764 and the variation selector U+FE0F, which lies
      // between CJK blocks.
      {"Stretch \u2764\ufe0f", false},
      {"\ufe0f", false},
      {"Stretch \U0001F4AA", false},
      {"\u2e7f\ua000\ue000", false},             // the block before the radicals, Yi, private use
      {"\u6c34\u3092\u98f2\u3093\u3067", true},  // kanji and hiragana
      {"\u30b9\u30c8\u30ec\u30c3\u30c1", true},  // katakana
      {"\ubb3c \ub9c8\uc2dc\uae30", true},       // Hangul syllables
      {"\u4f11\u606f\u4e00\u4e0b", true},        // Chinese
      {"Water\uff01", true},                     // a fullwidth exclamation mark
      {"\u3000", true},                          // the ideographic space
      {"\u2e80", true},                          // the first radical
      {"\xe6\xb0", false},                       // a cut character is none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::HoldsCjk(c.text), c.cjk);
  }
}

class PageWords : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostOptions options;
    options.modulePath = TALLOWMERE_MODULE_PATH;
    host_ = std::make_unique<host::SimulatedHost>(options);
    std::string error;
    ASSERT_TRUE(host_->Load(error)) << error;
  }
  void Set(const std::string& line) {
    ASSERT_EQ(host_->Execute(line), host::Console::Outcome::Set) << line;
  }
  std::unique_ptr<host::SimulatedHost> host_;
};

TEST_F(PageWords, OnlyForCjkRemindersInTheCanvasFont) {
  struct Case {
    const char* method;
    const char* goalMessages;
    const char* finishedMessages;
    bool needs;
  };
  const Case cases[] = {
      {"Default", "Drink some water!", "Stretch!", false},
      {"Default", "\u6c34\u3092\u98f2\u3093\u3067", "Stretch!", true},
      {"Notification", "Water", "\ubb3c \ub9c8\uc2dc\uae30", true},
      {"Chat", "\u4f11\u606f\u4e00\u4e0b", "Stretch!", true},
      {"NewDefault", "\u6c34\u3092\u98f2\u3093\u3067", "\u4f11\u606f", false},
      {"Default", "Stretch \u2764\ufe0f", "Sit up \u2764\ufe0f", false},
      // A method the plugin does not know shows nothing at all.
      {"default", "\u6c34", "\u6c34", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + ": " + c.goalMessages + " / " + c.finishedMessages);
    Set(std::string("display_message_method ") + c.method);
    Set(std::string("goal_messages \"") + c.goalMessages + "\"");
    Set(std::string("game_finished_messages \"") + c.finishedMessages + "\"");
    EXPECT_EQ(sim::RemindersNeedCjkFont(*host_), c.needs);
  }
}

// Methods go by the names the settings page gives them, and a value it has
// no option for by itself.
TEST_F(PageWords, MethodsAreNamedAsTheSettingsPageLabelsThem) {
  EXPECT_EQ(sim::MethodLabel(*host_, "Default"), "Text on the screen");
  EXPECT_EQ(sim::MethodLabel(*host_, "NewDefault"), "Large text on the screen");
  EXPECT_EQ(sim::MethodLabel(*host_, "Notification"), "A notification");
  EXPECT_EQ(sim::MethodLabel(*host_, "Chat"), "A chat line");
  EXPECT_EQ(sim::MethodLabel(*host_, "default"), "default");
}

}  // namespace
