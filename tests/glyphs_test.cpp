// What a font draws of a text: the characters it has glyphs for, and '?' for
// every other, counted.

#include "host/drawing/glyphs.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <string>

#include "host/drawing/gui.h"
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
      // Dear ImGui draws past a NUL, as its fallback glyph.
      {"cut\0here"s, "cut?here", 1},
      {"\0\0"s, "??", 2},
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

// What is drawn measures as Dear ImGui measures what was written, bytes that
// are not UTF-8 and NULs included: the two walks agree character by
// character, with whichever Dear ImGui the host is built on.
TEST_F(Glyphs, TheTextAsDrawnMeasuresAsWritten) {
  const ImFont* font = host->Interface().CanvasFont();
  ASSERT_NE(font, nullptr);
  const auto width = [font](const std::string& text) {
    return font->CalcTextSizeA(16.0f, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  };
  for (const std::string& written :
       {"cut\0here"s,
        "a\xFF"
        "b"s,
        "\xC3(\xE2\x82 x"s, "\xF8\x88\x80\x80\x80 tail"s, "N\u2019oublie \0\0 pas\n\u6c34"s}) {
    SCOPED_TRACE(written);
    EXPECT_FLOAT_EQ(width(host::TextAsDrawn(font, written).text), width(written));
  }
}

// The canvas font stands in for the game's fonts, so it takes on every
// character its files have once a text asks for it, and only then: the
// atlas stays Latin-1 sized for Latin-1 text. What no font here has is kept
// as written where the game's own font decides.
TEST_F(Glyphs, TheCanvasFontTakesOnTheCharactersATextNeeds) {
  host::Gui& gui = host->Interface();
  const ImFont* font = gui.CanvasFont();
  ASSERT_NE(font, nullptr);
  int width = 0;
  int height = 0;
  gui.AtlasPixels(width, height);
  const int latinHeight = height;
  host->PrepareCanvasText("Gr\u00f6\u00dfe, caf\u00e9");
  gui.AtlasPixels(width, height);
  EXPECT_EQ(height, latinHeight) << "rebuilt for Latin-1";

  const std::string written = "\u201eTrink!\u201c \u2013 \u20ac \u041f\u0435\u0439 \U0001F4AA";
  EXPECT_TRUE(gui.CanvasLacksGlyphsFor(written));
  host->PrepareCanvasText(written);
  EXPECT_FALSE(gui.CanvasLacksGlyphsFor(written));
  const host::DrawnText drawn = host::TextAsDrawn(font, written, host::Missing::AsWritten);
  EXPECT_EQ(drawn.text, written);
  EXPECT_EQ(drawn.missing, 1) << "the emoji, beyond Dear ImGui's 16-bit characters";
  // Drawn by this font, the emoji is its fallback, or, where Dear ImGui reads
  // it as U+FFFD (1.86), that glyph.
  const std::string asDrawn = host::TextAsDrawn(font, written).text;
  EXPECT_TRUE(asDrawn == "\u201eTrink!\u201c \u2013 \u20ac \u041f\u0435\u0439 ?" ||
              asDrawn == "\u201eTrink!\u201c \u2013 \u20ac \u041f\u0435\u0439 \ufffd")
      << asDrawn;
  gui.AtlasPixels(width, height);
  EXPECT_LE(height, 2 * latinHeight);

  if (gui.CanvasCjkFontFile().empty()) {
    GTEST_SKIP() << "no CJK font (fonts-wqy-microhei): Japanese and Chinese are not drawn here";
  }
  const std::string cjk = "\u6c34\u3092\u98f2\u3093\u3067\uff01";
  host->PrepareCanvasText(cjk);
  EXPECT_EQ(host::TextAsDrawn(font, cjk).text, cjk);
}

// A text of thousands of characters adds no more than the host's bound
// (private-use characters, which no font here has: the bound is on what is
// asked, and they build fast).
TEST_F(Glyphs, TheCanvasFontTakesOnABoundedNumberOfCharacters) {
  host::Gui& gui = host->Interface();
  std::string many;
  for (unsigned int c = 0xE000; c < 0xE000 + 3000; ++c) {
    many += static_cast<char>(0xE0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  host->PrepareCanvasText(many);
  EXPECT_FALSE(gui.CanvasLacksGlyphsFor("\u0416")) << "past the bound, nothing more is asked";
  const host::DrawnText drawn = host::TextAsDrawn(gui.CanvasFont(), many);
  EXPECT_EQ(drawn.missing, 3000);
}

TEST_F(Glyphs, WithoutAFontTheTextStandsAsWritten) {
  const host::DrawnText drawn = host::TextAsDrawn(nullptr, "N\u2019oublie pas");
  EXPECT_EQ(drawn.text, "N\u2019oublie pas");
  EXPECT_EQ(drawn.missing, 0);
}

}  // namespace
