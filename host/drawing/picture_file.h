// Reading a player's picture (a screenshot of their game) to draw behind
// everything else. The pictures come from anywhere, so they are decoded by
// Debian's libpng and libjpeg-turbo, which are maintained and hardened
// against hostile files, and bounded before a pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// The largest picture taken: 16384 pixels a side (an 8K screenshot is
// 7680x4320) and 64 Mi pixels in all, 8192x8192, some 200 MB decoded.
constexpr int kMaxPictureFileSide = 16384;
constexpr long long kMaxPictureFilePixels = 8192LL * 8192LL;

// 8-bit RGB, opaque, tightly packed, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  const char* format = "";  // "PNG" or "JPEG"
  std::vector<std::uint8_t> rgb;
};

// What a picture may be; tests and the fuzzer take smaller ones.
struct PictureLimits {
  int side = kMaxPictureFileSide;
  long long pixels = kMaxPictureFilePixels;
};

// Decodes a PNG or JPEG held in memory. The size its header declares is
// checked against `limits` before anything is decoded. A picture with
// transparency is shown over black, as nothing lies behind a game's screen.
// False with the reason, in a player's words, for anything else: another
// format, a size over the limits, a file cut short or damaged.
bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& picture, std::string& why,
                   const PictureLimits& limits = {});

// The same from a file, which must be a regular file: a named pipe or a
// device is refused without waiting on it, even one swapped in for the file
// as it is opened. The reason does not repeat the file's name.
bool ReadPictureFile(const std::filesystem::path& file, Picture& picture, std::string& why,
                     const PictureLimits& limits = {});

}  // namespace host
