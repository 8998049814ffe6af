// What a font draws of a text: the characters it has glyphs for, and '?' for
// every other, counted.

#include "host/glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "host_fixture.h"

namespace {

using namespace std::string_literals;

class Glyphs : public HostTest {};

// The canvas font is built with Dear ImGui's default ranges, Basic Latin and
// Latin-1: typographic punctuation, other scripts and emoji lie outside them.
TEST_F(Glyphs, CharactersOutsideTheFontsRangesShowAsQuestionMarks) {
  struct Case {
    std::string written;
    std::string drawn;
    int missing;
  };
  const Case cases[] = {
      {"Drink some water!", "Drink some water!", 0},
      {"Gr\u00f6\u00dfe, caf\u00e9", "Gr\u00f6\u00dfe, caf\u00e9", 0},
      {"N\u2019oublie pas", "N?oublie pas", 1},
      {"\u201eTrink!\u201c \u2013 \u0153 \u20ac", "?Trink!? ? ? ?", 5},
      {"\u6c34\u3092\u98f2\u3093\u3067\uff01", "??????", 6},
      {"\u041f\u0435\u0439", "???", 3},
      {"Stretch \U0001F4AA", "Stretch ?", 1},
      {"two\nlines\r\n", "two\nlines\r\n", 0},
      {"cut\0here"s, "cut", 0},
      {"", "", 0},
  };
  const ImFont* font = host->Interface().CanvasFont();
  ASSERT_NE(font, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const host::DrawnText drawn = host::TextAsDrawn(font, c.written);
    EXPECT_EQ(drawn.text, c.drawn);
    EXPECT_EQ(drawn.missing, c.missing);
  }
}

TEST_F(Glyphs, WithoutAFontTheTextStandsAsWritten) {
  const host::DrawnText drawn = host::TextAsDrawn(nullptr, "N\u2019oublie pas");
  EXPECT_EQ(drawn.text, "N\u2019oublie pas");
  EXPECT_EQ(drawn.missing, 0);
}

}  // namespace
