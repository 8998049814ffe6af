#include "host/drawing/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

// libjpeg's headers expect the C library's FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "host/drawing/picture_pixels.h"

namespace host {

namespace {

// A JPEG may hold any number of progressive scans, each a pass over the
// whole picture: a few kilobytes can ask for hours of work. No encoder
// writes more than a few dozen.
constexpr int kMaxJpegScans = 500;
// libjpeg's own working memory (a progressive picture keeps every
// coefficient): enough for the largest picture taken.
constexpr long kMaxJpegWorkingBytes = 1L << 30;

enum class Format { Png, Jpeg, Other };

Format Sniff(const std::uint8_t* bytes, std::size_t size) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0) return Format::Png;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
  return Format::Other;
}

std::string Size(long long width, long long height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Checked on the size the header declares, before any pixel is decoded.
bool Fits(long long width, long long height, const PictureLimits& limits, std::string& why) {
  if (width >= 1 && height >= 1 && width <= limits.side && height <= limits.side &&
      width * height <= limits.pixels) {
    return true;
  }
  why = "it is " + Size(width, height) + " pixels, and a picture may be at most " +
        std::to_string(limits.side) + " pixels a side and " + std::to_string(limits.pixels) +
        " pixels in all";
  return false;
}

std::string NeitherFormat() {
  return "it is not a PNG or JPEG picture";
}

// --- PNG, through libpng's simplified reader --------------------------------

struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

std::string PngTrouble(const png_image& image) {
  return std::string("the PNG picture is damaged or cut short (libpng: ") + image.message + ")";
}

// `begun` says whether the header was read into `png`.
bool FinishPng(PngImage& png, bool begun, Picture& picture, std::string& why,
               const PictureLimits& limits) {
  if (!begun) {
    why = PngTrouble(png.image);
    return false;
  }
  if (!Fits(png.image.width, png.image.height, limits, why)) return false;
  picture.width = static_cast<int>(png.image.width);
  picture.height = static_cast<int>(png.image.height);
  picture.format = "PNG";
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  // 16 bits a channel are read as linear light, over black (libpng
  // multiplies by alpha), and brought to 8 bits by the rule both readers
  // share. libpng's own 8-bit output of them scrambles the rows of an
  // interlaced picture.
  if ((png.image.format & PNG_FORMAT_FLAG_LINEAR) != 0) {
    png.image.format = PNG_FORMAT_LINEAR_RGB;
    std::vector<std::uint16_t> linear(pixels * 3);
    if (!png_image_finish_read(&png.image, nullptr, linear.data(), 0, nullptr)) {
      why = PngTrouble(png.image);
      picture = Picture{};
      return false;
    }
    picture.rgb.resize(pixels * 3);
    EncodeLinear(linear.data(), pixels, picture.rgb.data());
    return true;
  }
  // 8 bits a channel: libpng brings the colours to the screen's gamma from
  // the file's (its gAMA or sRGB chunk, sRGB without one); transparency is
  // put over black by the rule both readers share, so it is read straight.
  const bool transparent = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.image.format = transparent ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  picture.rgb.assign(PNG_IMAGE_SIZE(png.image), 0);
  if (!png_image_finish_read(&png.image, nullptr, picture.rgb.data(), 0, nullptr)) {
    why = PngTrouble(png.image);
    picture = Picture{};
    return false;
  }
  if (transparent) {
    ComposeOverBlack(picture.rgb.data(), pixels, picture.rgb.data());
    picture.rgb.resize(pixels * 3);
    picture.rgb.shrink_to_fit();
  }
  return true;
}

// --- JPEG, through libjpeg's decompressor ------------------------------------

// libjpeg reports an error by calling error_exit, which must not return: it
// jumps back to the decoder's setjmp with the message kept here. A warning
// that the data ended early is an error too: libjpeg would fill the rest of
// the picture with grey and carry on.
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  bool truncated = false;
  bool tooLarge = false;
  bool tooManyScans = false;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  if (info->err->msg_code == JERR_IMAGE_TOO_BIG) errors->tooLarge = true;
  std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) {
    (*info->err->format_message)(info, errors->message);
    errors->truncated = true;
    std::longjmp(errors->jump, 1);
  }
  // Other warnings (damaged data libjpeg works round) and traces go unsaid.
}

void JpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number <= kMaxJpegScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->tooManyScans = true;
  std::longjmp(errors->jump, 1);
}

struct JpegJob {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  jpeg_progress_mgr progress{};
};

// The source is set by `attach` once the decompressor exists. No object
// with a destructor lives in this frame past setjmp: libjpeg's errors
// jump straight back into it.
template <typename Attach>
bool RunJpeg(JpegJob& job, Attach attach, Picture& picture, std::string& why,
             const PictureLimits& limits) {
  jpeg_decompress_struct& info = job.info;
  info.err = jpeg_std_error(&job.errors.manager);
  job.errors.manager.error_exit = JpegErrorExit;
  job.errors.manager.emit_message = JpegMessage;
  if (setjmp(job.errors.jump) != 0) {
    if (job.errors.tooLarge) {
      Fits(info.image_width, info.image_height, limits, why);
    } else if (job.errors.tooManyScans) {
      why = "the JPEG picture has more than " + std::to_string(kMaxJpegScans) +
            " progressive scans, which no camera or game writes";
    } else if (job.errors.truncated) {
      why = "the JPEG picture is cut short: the file ends before the picture does";
    } else {
      why = std::string("the JPEG picture is damaged (libjpeg: ") + job.errors.message + ")";
    }
    jpeg_destroy_decompress(&info);
    picture = Picture{};
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxJpegWorkingBytes;
  job.progress.progress_monitor = JpegProgress;
  info.progress = &job.progress;
  attach(info);
  jpeg_read_header(&info, TRUE);
  if (!Fits(info.image_width, info.image_height, limits, why)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    why = kCmykJpegRefusal;
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.format = "JPEG";
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3u;
  picture.rgb.assign(rowBytes * static_cast<std::size_t>(picture.height), 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.rgb.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// --- Files ------------------------------------------------------------------

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

const char* FileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

// Opened without waiting (opening a named pipe waits for a writer), then
// what was opened is checked: a file swapped for a pipe between a check and
// the open cannot block.
File OpenRegularFile(const std::filesystem::path& path, std::string& why) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    why = errno == ENOENT ? std::string("no such file") : std::generic_category().message(errno);
    return nullptr;
  }
  struct stat opened {};
  if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    why = std::string("it is ") + FileKind(opened.st_mode) + ", and only a regular file is read";
    ::close(descriptor);
    return nullptr;
  }
  // Reads from here on may wait for the disk, as any file's do.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) {
    why = std::generic_category().message(errno);
    ::close(descriptor);
    return nullptr;
  }
  return File(file);
}

}  // namespace

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& picture, std::string& why,
                   const PictureLimits& limits) {
  picture = Picture{};
  why.clear();
  if (bytes == nullptr || size == 0) {
    why = "it is empty";
    return false;
  }
  switch (Sniff(bytes, size)) {
    case Format::Png: {
      PngImage png;
      const bool begun = png_image_begin_read_from_memory(&png.image, bytes, size) != 0;
      return FinishPng(png, begun, picture, why, limits);
    }
    case Format::Jpeg: {
      JpegJob job;
      return RunJpeg(
          job,
          [bytes, size](jpeg_decompress_struct& info) {
            jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
          },
          picture, why, limits);
    }
    case Format::Other:
      break;
  }
  why = NeitherFormat();
  return false;
}

bool ReadPictureFile(const std::filesystem::path& path, Picture& picture, std::string& why,
                     const PictureLimits& limits) {
  picture = Picture{};
  why.clear();
  File file = OpenRegularFile(path, why);
  if (!file) return false;
  std::uint8_t start[8] = {};
  const std::size_t got = std::fread(start, 1, sizeof start, file.get());
  if (std::ferror(file.get())) {
    why = "it cannot be read";
    return false;
  }
  if (got == 0) {
    why = "it is empty";
    return false;
  }
  const Format format = Sniff(start, got);
  if (format == Format::Other) {
    why = NeitherFormat();
    return false;
  }
  std::rewind(file.get());
  if (format == Format::Png) {
    PngImage png;
    const bool begun = png_image_begin_read_from_stdio(&png.image, file.get()) != 0;
    return FinishPng(png, begun, picture, why, limits);
  }
  JpegJob job;
  std::FILE* const stream = file.get();
  return RunJpeg(
      job, [stream](jpeg_decompress_struct& info) { jpeg_stdio_src(&info, stream); }, picture, why,
      limits);
}

}  // namespace host
