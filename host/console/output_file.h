#pragma once

#include <filesystem>
#include <streambuf>
#include <string>

namespace host {

// A file the host writes (a picture, the config file, a transcript), opened
// from its start and made when missing, but never through a symbolic link:
// a link where an output goes may lead to a file of the player's anywhere,
// and writing through it would replace that file. On Linux the open itself
// refuses the link (O_NOFOLLOW); on Windows the file is opened as it is,
// link or not, and refused when it turns out to be a reparse point.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False with why (kNoWritingThroughLinks, or the system's reason) when it
  // cannot be opened; nothing is written then.
  bool Open(const std::filesystem::path& path, std::string& why);
  // All of `size` bytes, or false.
  bool Write(const void* data, std::size_t size);
  // To the disk before a rename puts the file in another's place.
  bool FlushToDisk();
  // False when the last bytes could not be written.
  bool Close();
  bool IsOpen() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// What OutputFile::Open says of a symbolic link, for messages that name one
// before it is opened.
extern const char* const kNoWritingThroughLinks;

// A stream's buffer over an OutputFile, for text written a line at a time
// (the transcript).
class OutputFileBuffer : public std::streambuf {
 public:
  explicit OutputFileBuffer(OutputFile& file) : file_(file) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  ~OutputFileBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();
  OutputFile& file_;
  char buffer_[1 << 16];
};

}  // namespace host
