// How the host reads and writes a number, the one way the console, the
// settings page and .set files all share.

#include "host/console/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Rows that fail also expect the number to stay at kNone, so a parser that stored 3 from "3x" and
// then returned false would still be caught. Spaces and tabs at the ends are skipped, a newline is
// not, and "1e39", too large for a float, counts as parsed and gives infinity.
TEST(Numbers, ParseTakesTheWholeTextAndBlanksAtItsEnds) {
  const float kNone = -12345.0f;  // left as it was
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* text;
    bool parsed;
    float number;
  };
  const Case cases[] = {
      {"3", true, 3.0f},     {" 2.5\t", true, 2.5f}, {"-0.25", true, -0.25f}, {"1e1", true, 10.0f},
      {"0x10", true, 16.0f}, {"inf", true, kInf},    {"-INF", true, -kInf},   {"1e39", true, kInf},
      {"", false, kNone},    {"  ", false, kNone},   {"3x", false, kNone},    {"3 4", false, kNone},
      {"\n3", false, kNone}, {"3\n", false, kNone},  {"true", false, kNone},  {"- 3", false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float number = kNone;
    EXPECT_EQ(host::ParseNumber(c.text, number), c.parsed);
    EXPECT_EQ(number, c.number);
  }
  // NaN stays out of the table because it compares unequal to itself, so EXPECT_EQ could not pass.
  float number = 0.0f;
  ASSERT_TRUE(host::ParseNumber("nan", number));
  EXPECT_TRUE(std::isnan(number)) << "a NaN is the caller's to refuse";
}

TEST(Numbers, FormatIsTheShortestTextThatReadsBack) {
  for (const float value : {0.37f, 10.0f, -0.0f, 1e-7f, 3.4028235e38f, 0.1f + 0.2f}) {
    SCOPED_TRACE(value);
    float back = 0.0f;
    ASSERT_TRUE(host::ParseNumber(host::FormatNumber(value), back));
    EXPECT_EQ(back, value);
    // -0.0f equals 0.0f, so the comparison above would miss a lost minus sign.
    EXPECT_EQ(std::signbit(back), std::signbit(value));
  }
  EXPECT_EQ(host::FormatNumber(0.37f), "0.37");
  EXPECT_EQ(host::FormatNumber(10.0f), "10");
  EXPECT_EQ(host::FormatNumber(-std::numeric_limits<float>::infinity()), "-inf");
}

}  // namespace
