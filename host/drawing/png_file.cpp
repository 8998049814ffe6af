// Pictures as files: checked, encoded to PNG in memory, then written.

// Declarations only: Debian's libstb carries the implementation, which the
// page compiles for itself.
#include <stb/stb_image_write.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/console/output_file.h"
#include "host/drawing/offscreen_rasterizer.h"

namespace host {
namespace {

PngEffort pngEffort;

}  // namespace

void SetPngEffort(PngEffort effort) {
  pngEffort = effort;
}

bool IsWellFormed(const Image& image, std::string& why) {
  if (image.width <= 0 || image.height <= 0) {
    why = "is empty (" + std::to_string(image.width) + "x" + std::to_string(image.height) + ")";
    return false;
  }
  const std::size_t expected =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u;
  if (image.rgba.size() != expected) {
    why = "has " + std::to_string(image.rgba.size()) + " bytes of pixels, expected " +
          std::to_string(expected) + " for " + std::to_string(image.width) + "x" +
          std::to_string(image.height) + " RGBA";
    return false;
  }
  return true;
}

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  error.clear();
  const auto fail = [&](const std::string& reason) {
    error = "cannot write PNG '" + path + "': " + reason;
    return false;
  };

  std::string why;
  if (!IsWellFormed(image, why)) return fail("image " + why);
  if (image.width > INT_MAX / 4) return fail("image is too wide");

  // Encode to memory first: stbi_write_png says nothing about why a file
  // write failed, and this way errno is ours to report.
  std::vector<unsigned char> png;
  stbi_write_png_compression_level = pngEffort.level;
  stbi_write_force_png_filter = pngEffort.filter;
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                             image.width * 4) == 0 ||
      png.empty()) {
    return fail("PNG encoding failed");
  }

  // Never through a symbolic link: one of a picture's name may lead to any
  // file of the player's.
  OutputFile file;
  if (!file.Open(path, why)) return fail(why);
  const bool written = file.Write(png.data(), png.size());
  const int writeErrno = errno;
  const bool closed = file.Close();
  const int closeErrno = errno;
  if (!written || !closed) {
    // Only this picture, opened as a file of its own: no link is removed.
    std::remove(path.c_str());
    return fail(std::strerror(!written ? writeErrno : closeErrno));
  }
  return true;
}

}  // namespace host
