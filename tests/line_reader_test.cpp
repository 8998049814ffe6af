// The one reader of every text file the host takes: lines as an editor
// writes them, and limits that hold however endless the file.

#include "host/console/line_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Read {
  std::vector<std::string> lines;
  int failedLine = 0;  // 0: read to the end
  std::string reason;
};

Read ReadAll(const std::string& text, std::size_t fileBytes = 100, std::size_t lineBytes = 10) {
  std::stringbuf input(text);
  host::LineReader reader(input, host::LineLimits{"page", fileBytes, lineBytes});
  Read read;
  for (std::string line; reader.Next(line);) read.lines.push_back(line);
  if (reader.Failed()) {
    read.failedLine = reader.Number();
    read.reason = reader.Reason();
  }
  // Once at the end or failed, it stays there.
  std::string after;
  EXPECT_FALSE(reader.Next(after));
  EXPECT_TRUE(after.empty());
  return read;
}

using Lines = std::vector<std::string>;

// A short line first, so that the limit falls inside the eleventh.
Lines MiddleCut() {
  Lines lines(10, "123456789");
  lines[0] = "12345";
  return lines;
}

TEST(LineReader, LinesAsEditorsWriteThem) {
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"no final newline", "a\nb", {"a", "b"}},
      {"blank lines kept", "\n\na\n", {"", "", "a"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"a CR inside stays", "a\rb\n", {"a\rb"}},
      {"byte order mark first",
       "\xEF\xBB\xBF"
       "a\nb\n",
       {"a", "b"}},
      {"byte order mark later stays",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"byte order mark alone", "\xEF\xBB\xBF", {""}},
      {"line at its limit", "0123456789\n", {"0123456789"}},
      // The CR of a CR LF is the end of the line, not part of it.
      {"CR LF line at its limit", "0123456789\r\nab\r\n", {"0123456789", "ab"}},
      {"last line at its limit ends in a CR", "0123456789\r", {"0123456789"}},
      // Neither counts against the line's limit.
      {"first line at its limit after a byte order mark",
       "\xEF\xBB\xBF"
       "0123456789\r\n",
       {"0123456789"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.text);
    EXPECT_EQ(read.lines, c.lines);
    EXPECT_EQ(read.failedLine, 0) << read.reason;
  }
}

TEST(LineReader, ALimitPassedStopsAtThatLine) {
  struct Case {
    const char* name;
    std::string text;
    Lines linesBefore;
    int failedLine;
    const char* reason;
  };
  const std::string tenLines =
      "123456789\n123456789\n123456789\n123456789\n123456789\n"
      "123456789\n123456789\n123456789\n123456789\n123456789\n";
  const Case cases[] = {
      {"line over its limit",
       "ok\n0123456789A\nnever\n",
       {"ok"},
       2,
       "this line is longer than the 10 bytes a line may be"},
      {"endless line", std::string(5000, '\0'), {}, 1, "longer than the 10 bytes"},
      {"a CR past the limit that ends no line",
       "0123456789\rx\n",
       {},
       1,
       "longer than the 10 bytes"},
      {"two CRs past the limit", "0123456789\r\r\n", {}, 1, "longer than the 10 bytes"},
      {"file at its limit", tenLines, Lines(10, "123456789"), 0, ""},
      {"file one byte over", tenLines + "x", Lines(10, "123456789"), 11,
       "the page is larger than the 100 bytes a page may be"},
      {"file over in the middle of a line", "12345\n" + tenLines, MiddleCut(), 11,
       "larger than the 100 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.text);
    EXPECT_EQ(read.lines, c.linesBefore);
    EXPECT_EQ(read.failedLine, c.failedLine);
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
  }
}

TEST(LineReader, OpeningSaysWhyAFileCannotBeRead) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path file = folder / "tallowmere-line-reader-test.txt";
  std::ofstream(file) << "a\n";
  std::ifstream in;
  std::string why;
  EXPECT_EQ(host::OpenForReading(folder / "no" / "such" / "file", in, why),
            host::Opening::CannotRead);
  EXPECT_EQ(why, "no such file");
  EXPECT_EQ(host::OpenForReading(folder, in, why), host::Opening::CannotRead);
  EXPECT_EQ(why, "it is a folder");
#ifndef _WIN32
  // A device is never read, not even one that ends at once.
  EXPECT_EQ(host::OpenForReading("/dev/null", in, why), host::Opening::NotRegularFile);
  EXPECT_EQ(why, "it is a character device, and only a regular file is read");
#endif
  EXPECT_EQ(host::OpenForReading(file, in, why), host::Opening::Opened) << why;
  in.close();
  std::filesystem::remove(file);
}

}  // namespace
