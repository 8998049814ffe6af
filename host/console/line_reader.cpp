#include "host/console/line_reader.h"

#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    // A byte order mark before the first line is no part of it, and counts
    // against its limit no more than the CR at its end.
    if (number_ == 1 && line.size() == 3 && line == "\xEF\xBB\xBF") line.clear();
  }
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
#if defined(__linux__)
  // What was checked may be swapped for a named pipe before it is opened,
  // and opening a pipe waits for a writer. So the file is opened without
  // waiting, what was opened is checked, and the stream opens that very
  // file through its descriptor.
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    why = "it cannot be opened for reading";
    return Opening::CannotRead;
  }
  struct stat opened {};
  if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(descriptor);
    why =
        "it changed into something other than a regular file as it was opened, and only a "
        "regular file is read";
    return Opening::NotRegularFile;
  }
  in.open("/proc/self/fd/" + std::to_string(descriptor), std::ios::in | std::ios::binary);
  ::close(descriptor);
  // Without /proc, by its name after all.
  if (!in) in.open(file, std::ios::in | std::ios::binary);
#else
  in.open(file, std::ios::in | std::ios::binary);
#endif
  if (in) return Opening::Opened;
  why = "it cannot be opened for reading";
  return Opening::CannotRead;
}

}  // namespace host
