// How a message repeats what it was given: on one line, and only the start
// of a long text.

#include "host/console/quoted.h"

#include <gtest/gtest.h>

namespace {

TEST(Quoted, InputIsRepeatedOnOneLineAndInPart) {
  const std::string fortyBytes(40, 'a');
  // 39 bytes and a two-byte character: the cut falls before it, not inside.
  const std::string accented = std::string(39, 'a') + "\xC3\xA9" + "b";
  struct Case {
    std::string text;
    std::string echoed;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain", "plain", "'plain'"},
      {"two\nlines\r", "two\\nlines\\r", "'two\\nlines\\r'"},
      {"tab\tescape\x1B[2J bell\x07 del\x7F", "tab\\tescape\\x1B[2J bell\\x07 del\\x7F",
       "'tab\\tescape\\x1B[2J bell\\x07 del\\x7F'"},
      {"name \"quoted\" \xE6\xB0\xB4", "name \"quoted\" \xE6\xB0\xB4",
       "'name \"quoted\" \xE6\xB0\xB4'"},
      // Bytes that are not UTF-8 are written out too: a lone continuation
      // byte, a lead byte cut short, an overlong '/', a surrogate, past
      // U+10FFFF, and a C1 control (a terminal's CSI).
      {"a\x80"
       "b \xC3",
       "a\\x80b \\xC3", "'a\\x80b \\xC3'"},
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80",
       "'\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80'"},
      {"csi\xC2\x9B"
       "2J \xF0\x9F\x98\x80",
       "csi\\xC2\\x9B2J \xF0\x9F\x98\x80", "'csi\\xC2\\x9B2J \xF0\x9F\x98\x80'"},
      {fortyBytes, fortyBytes, "'" + fortyBytes + "'"},
      {fortyBytes + "b", fortyBytes + "... (41 bytes)", "'" + fortyBytes + "...' (41 bytes)"},
      {accented, std::string(39, 'a') + "... (42 bytes)",
       "'" + std::string(39, 'a') + "...' (42 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::Echoed(c.text), c.echoed);
    EXPECT_EQ(host::Quoted(c.text), c.quoted);
    // Written out once is written out for good.
    EXPECT_EQ(host::Printable(c.echoed), c.echoed);
  }
  // A scenario's step is cut further on.
  EXPECT_EQ(host::Echoed(std::string(200, 'a'), host::kEchoedStepBytes),
            std::string(160, 'a') + "... (200 bytes)");
  // Escaped or not, a long input is cut before it is written out.
  const std::string lines(20000000, '\n');
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "\\n";
  EXPECT_EQ(host::Echoed(lines), forty + "... (20000000 bytes)");
}

// Names are compared in any case, but only ASCII letters fold: the bytes of
// other characters (here É and an Ä in UTF-8) pass through whole.
TEST(Quoted, AsciiLowercaseFoldsAsciiLettersAlone) {
  EXPECT_EQ(host::AsciiLowercase("TallowMERE"), "tallowmere");
  EXPECT_EQ(host::AsciiLowercase("SHOT.PNG"), "shot.png");
  EXPECT_EQ(host::AsciiLowercase("@[`{ 09"), "@[`{ 09");
  EXPECT_EQ(host::AsciiLowercase("\xc3\x89T\xc3\x84"), "\xc3\x89t\xc3\x84");
  EXPECT_EQ(host::AsciiLowercase(""), "");
}

}  // namespace
