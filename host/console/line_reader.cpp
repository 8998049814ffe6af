#include "host/console/line_reader.h"

#include <system_error>

#include "host/console/quoted.h"

namespace host {

namespace {

bool IsUtf8(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = Utf8SequenceLength(line, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

const char* FileKind(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::fifo:
      return "a named pipe";
    case std::filesystem::file_type::character:
      return "a character device";
    case std::filesystem::file_type::block:
      return "a block device";
    case std::filesystem::file_type::socket:
      return "a socket";
    default:
      return "neither a file nor a folder";
  }
}

}  // namespace

bool LineReader::Next(std::string& line) {
  line.clear();
  if (Failed()) return false;
  using Traits = std::streambuf::traits_type;
  bool any = false;
  for (;;) {
    const Traits::int_type next = input_.sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) {
      if (!any) return false;
      break;
    }
    if (!any) {
      any = true;
      ++number_;
    }
    // Counted before it is kept: neither the file nor a line outgrows its
    // limit in memory.
    if (read_ == limits_.fileBytes) {
      reason_ = std::string("the ") + limits_.what + " is larger than the " +
                std::to_string(limits_.fileBytes) + " bytes a " + limits_.what + " may be";
      return false;
    }
    ++read_;
    const char c = Traits::to_char_type(next);
    if (c == '\n') break;
    // The CR of a CR LF ends the line: a line at its limit may still have one.
    const bool endingCr =
        c == '\r' && (Traits::eq_int_type(input_.sgetc(), Traits::eof()) ||
                      Traits::eq_int_type(input_.sgetc(), Traits::to_int_type('\n')));
    if (line.size() >= limits_.lineBytes && !endingCr) {
      reason_ = "this line is longer than the " + std::to_string(limits_.lineBytes) +
                " bytes a line may be";
      line.clear();
      return false;
    }
    line.push_back(c);
  }
  if (number_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') != std::string::npos) sawNul_ = true;
  if (!sawTextLine_ && IsUtf8(line)) sawTextLine_ = true;
  return true;
}

Opening OpenForReading(const std::filesystem::path& file, std::ifstream& in, std::string& why) {
  // A stream that fails to open says nothing of why (errno is not its to
  // set), so the reason is asked of the file system.
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(file, code);
  if (status.type() == std::filesystem::file_type::not_found) {
    why = "no such file";
    return Opening::CannotRead;
  }
  if (code) {
    why = code.message();
    return Opening::CannotRead;
  }
  if (std::filesystem::is_directory(status)) {
    why = "it is a folder";
    return Opening::CannotRead;
  }
  if (!std::filesystem::is_regular_file(status)) {
    why = std::string("it is ") + FileKind(status.type()) + ", and only a regular file is read";
    return Opening::NotRegularFile;
  }
  in.open(file, std::ios::in | std::ios::binary);
  if (in) return Opening::Opened;
  why = "it cannot be opened for reading";
  return Opening::CannotRead;
}

}  // namespace host
