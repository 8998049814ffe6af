#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <string>

namespace host {

// How much of a text file the host takes: a file larger, or a line longer,
// is refused as soon as the reader gets there, so an endless file such as
// /dev/zero costs no more than the limit. `what` names the kind of file in
// the reasons ("scenario", "config file", "settings page").
struct LineLimits {
  const char* what;
  std::size_t fileBytes;
  std::size_t lineBytes;
};

// Every text file the host reads, one line at a time. A line ends at LF; a
// CR before it is dropped too, as editors on Windows write them (it is no
// part of the line, so not counted against the line's limit), and the
// first line loses a UTF-8 byte order mark, which the same editors like to
// put first. Anywhere else a byte order mark or a CR is part of the line.
class LineReader {
 public:
  LineReader(std::streambuf& input, const LineLimits& limits) : input_(input), limits_(limits) {}

  // The next line. False at the end of the file, or when a limit is passed:
  // Failed() and Reason() then say so, for line Number().
  bool Next(std::string& line);
  // The line read last (or the one that passed a limit), counting from 1.
  int Number() const { return number_; }
  bool Failed() const { return !reason_.empty(); }
  // Whether nothing read so far is text: a NUL byte anywhere (as no text
  // file holds one), or not one line of well-formed UTF-8. A binary file
  // read as text would only run as garbage.
  bool NothingIsText() const { return number_ > 0 && (sawNul_ || !sawTextLine_); }
  const std::string& Reason() const { return reason_; }

 private:
  std::streambuf& input_;
  LineLimits limits_;
  std::size_t read_ = 0;
  int number_ = 0;
  bool sawNul_ = false;
  bool sawTextLine_ = false;
  std::string reason_;
};

// What came of opening a file for a LineReader.
enum class Opening {
  Opened,
  // Missing, a folder, or not ours to read.
  CannotRead,
  // A named pipe, a device, a socket: the host reads regular files alone. A
  // pipe with no writer would hang the open itself, and one read could not
  // be read again (a config file is checked, then run).
  NotRegularFile,
};

// Opens `file` for a LineReader, following links; anything but Opened comes
// with why.
Opening OpenForReading(const std::filesystem::path& file, std::ifstream& in, std::string& why);

}  // namespace host
