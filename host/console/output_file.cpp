#include "host/console/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace host {

const char* const kNoWritingThroughLinks =
    "it is a symbolic link, and no output is written through one or replaces one";

OutputFile::~OutputFile() {
  Close();
}

bool OutputFile::Open(const std::filesystem::path& path, std::string& why) {
  Close();
#if defined(_WIN32)
  // Opened as it stands, never truncated on the way: a link is opened as
  // the link, seen to be one, and closed untouched.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = std::system_category().message(static_cast<int>(GetLastError()));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(handle);
    why = kNoWritingThroughLinks;
    return false;
  }
  if (!SetEndOfFile(handle)) {
    why = std::system_category().message(static_cast<int>(GetLastError()));
    CloseHandle(handle);
    return false;
  }
  descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor_ < 0) {
    CloseHandle(handle);
    why = "it cannot be opened for writing";
    return false;
  }
#else
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (descriptor_ < 0) {
    why = errno == ELOOP ? kNoWritingThroughLinks : std::strerror(errno);
    return false;
  }
#endif
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    // A piece at a time, no more than either platform's write takes at once.
    const std::size_t piece = std::min<std::size_t>(size - done, 1u << 30);
#if defined(_WIN32)
    const int wrote = _write(descriptor_, bytes + done, static_cast<unsigned>(piece));
#else
    const ssize_t wrote = ::write(descriptor_, bytes + done, piece);
#endif
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool OutputFile::FlushToDisk() {
#if defined(_WIN32)
  return _commit(descriptor_) == 0;
#else
  return ::fsync(descriptor_) == 0;
#endif
}

bool OutputFile::Close() {
  if (descriptor_ < 0) return true;
#if defined(_WIN32)
  const bool closed = _close(descriptor_) == 0;
#else
  const bool closed = ::close(descriptor_) == 0;
#endif
  descriptor_ = -1;
  return closed;
}

bool OutputFileBuffer::Drain() {
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  const bool written = size == 0 || (file_.IsOpen() && file_.Write(pbase(), size));
  setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

OutputFileBuffer::int_type OutputFileBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int OutputFileBuffer::sync() {
  return Drain() ? 0 : -1;
}

}  // namespace host
