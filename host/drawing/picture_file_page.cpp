// The page's reader of a player's picture: the same contract as
// picture_file.cpp, over stb_image, the decoder the page already carries
// (Emscripten has no Debian libpng or libjpeg-turbo). The size the header
// declares is checked against the limits before a pixel is decoded. The
// page's files are its own file system's, where no pipe or device can be.
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/drawing/picture_file.h"

namespace host {

namespace {

const char* FormatOf(const std::uint8_t* bytes, std::size_t size) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return "PNG";
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
  return nullptr;
}

}  // namespace

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& picture, std::string& why,
                   const PictureLimits& limits) {
  picture = Picture{};
  why.clear();
  if (size == 0) {
    why = "it is empty";
    return false;
  }
  const char* format = FormatOf(bytes, size);
  if (!format || size > static_cast<std::size_t>(INT32_MAX)) {
    why = "it is not a PNG or JPEG picture";
    return false;
  }
  const int length = static_cast<int>(size);
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
    why = std::string("the ") + format + " picture is damaged or cut short (stb_image: " +
          stbi_failure_reason() + ")";
    return false;
  }
  const long long w = width;
  const long long h = height;
  if (!(w >= 1 && h >= 1 && w <= limits.side && h <= limits.side && w * h <= limits.pixels)) {
    why = "it is " + std::to_string(w) + "x" + std::to_string(h) +
          " pixels, and a picture may be at most " + std::to_string(limits.side) +
          " pixels a side and " + std::to_string(limits.pixels) + " pixels in all";
    return false;
  }
  // Four channels, so transparency can be shown over black.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) {
    why = std::string("the ") + format + " picture is damaged or cut short (stb_image: " +
          stbi_failure_reason() + ")";
    return false;
  }
  picture.width = width;
  picture.height = height;
  picture.format = format;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  picture.rgb.resize(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned alpha = pixels.get()[i * 4 + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      picture.rgb[i * 3 + c] =
          static_cast<std::uint8_t>((pixels.get()[i * 4 + c] * alpha + 127u) / 255u);
    }
  }
  return true;
}

bool ReadPictureFile(const std::filesystem::path& file, Picture& picture, std::string& why,
                     const PictureLimits& limits) {
  picture = Picture{};
  std::error_code code;
  if (!std::filesystem::exists(file, code)) {
    why = "no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(file, code)) {
    why = "it is not a regular file, and only a regular file is read";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) {
    why = "it cannot be read";
    return false;
  }
  return DecodePicture(bytes.data(), bytes.size(), picture, why, limits);
}

}  // namespace host
