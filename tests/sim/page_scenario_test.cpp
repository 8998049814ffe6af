// The page's reading of a stranger's address: base64url decoded exactly and
// bounded before decoding, and the steps the page refuses to play.

#include "page_scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scenario.h"

namespace {

// Each case is unpadded, so the decoder must work out from the length how many bytes the last
// group holds.
TEST(PageScenarioTest, DecodesBase64urlWithoutPaddingExactly) {
  struct Case {
    const char* encoded;
    // A std::string carries its length, so the expected text can hold a zero byte: "AA" decodes to
    // one, where a C string would compare as empty.
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"ZXZlbnQgZ29hbAo", "event goal\n"},  // a byte short of a group: two pad bits
      {"YQ", "a"},                          // two bytes short
      {"YWJj", "abc"},
      // The two characters only base64url has, 62 and 63: bytes 0xFB 0xFF.
      {"-_8", std::string("\xfb\xff", 2)},
      {"AA", std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    std::string text;
    std::string reason;
    EXPECT_TRUE(sim::DecodeScenarioAddress(c.encoded, text, reason)) << c.encoded << ": " << reason;
    EXPECT_EQ(text, c.text) << c.encoded;
  }
}

// Covers padding, the two characters of plain base64, an impossible length and the size limit from
// both sides. "ZXZlb" leaves one character after a full group, and its 6 bits cannot make a byte.
TEST(PageScenarioTest, RefusesWhatIsNotBase64urlOrOverAMebibyte) {
  struct Case {
    std::string encoded;
    const char* reasonMentions;
  };
  const Case cases[] = {
      {"ZXZl=", "without \"=\" padding"},
      {"ZX+l", "only A-Z, a-z, 0-9"},
      {"ZX/l", "only A-Z, a-z, 0-9"},
      {"ZXZlb", "its length cannot be that of any text"},
      // 1 MiB and one byte decoded, refused from the length alone.
      {std::string(1398103, 'A'), "1048577 bytes decoded, and the page takes at most 1 MiB"},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that the check below proves a refusal clears the output.
    std::string text = "left over";
    std::string reason;
    // Only the first 20 characters are printed, since one case is over a million long.
    EXPECT_FALSE(sim::DecodeScenarioAddress(c.encoded, text, reason)) << c.encoded.substr(0, 20);
    EXPECT_NE(reason.find(c.reasonMentions), std::string::npos) << reason;
    EXPECT_TRUE(text.empty());
  }
  std::string text;
  std::string reason;
  // The largest text accepted: 1398100 characters give 1048575 bytes and the last two give one
  // more, exactly 1 MiB.
  EXPECT_TRUE(sim::DecodeScenarioAddress(std::string(1398100, 'A') + "AA", text, reason)) << reason;
  EXPECT_EQ(text.size(), sim::kMaxAddressScenarioBytes);
}

// Two limits apply to a screen: its longer side against the given largest side, and its area
// against 7680x4320. So 10000x2000 fails at 8192 but plays at 16384, while 7681x4320 fails at
// 16384 on area alone.
TEST(PageScenarioTest, PlaysNoScreenPastTheGlOr8KAndNoBackdropStep) {
  struct Case {
    const char* scenario;
    int largestSide;
    int failedLine;  // 0: played
    const char* reasonMentions;
  };
  const Case cases[] = {
      {"screen 7680x4320\nscreen 4320x7680\n", 8192, 0, ""},
      {"wait 1\nscreen 10000x2000\n", 8192, 2, "a 10000x2000 screen is larger than the page draws"},
      {"screen 10000x2000\n", 16384, 0, ""},
      {"screen 7681x4320\n", 16384, 1, "33177600 pixels (7680x4320) in all"},
      {"screen 16384x16384\nbackdrop card.png\n", 16384, 1, "16384x16384"},
      {"event goal\nbackdrop /tallowmere/backdrop-test-card.png\n", 16384, 2,
       "the page plays no backdrop step"},
  };
  for (const Case& c : cases) {
    std::istringstream input(c.scenario);
    sim::Scenario scenario;
    sim::ScenarioError error;
    // The parser has to accept every case, so that a refusal below can come only from PagePlays.
    ASSERT_TRUE(sim::ParseScenario(input, scenario, error)) << c.scenario << error.reason;
    const bool plays = sim::PagePlays(scenario, {1920, 1080}, c.largestSide, error);
    EXPECT_EQ(plays, c.failedLine == 0) << c.scenario;
    EXPECT_EQ(error.line, c.failedLine) << c.scenario;
    // For the played cases the expected text is empty, which find matches in any string, so this
    // check bites only on refusals.
    EXPECT_NE(error.reason.find(c.reasonMentions), std::string::npos) << error.reason;
  }
  sim::ScenarioError error;
  EXPECT_FALSE(sim::PagePlays(sim::Scenario{}, {8193, 100}, 8192, error));
  EXPECT_EQ(error.line, 0);
}

}  // namespace
