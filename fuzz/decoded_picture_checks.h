#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "host/drawing/picture_file.h"

// What both picture readers promise of any bytes, the program's and the
// page's alike: a refusal comes with a reason and keeps nothing; a picture
// read is whole, within the limits, and of the format its first bytes name.
// True when a picture was read, for the target to go on with it.
inline bool CheckDecodedPicture(const std::uint8_t* data, std::size_t size, bool read,
                                const host::Picture& picture, const std::string& why,
                                const host::PictureLimits& limits) {
  if (!read) {
    FUZZ_CHECK(!why.empty());
    FUZZ_CHECK(picture.width == 0 && picture.height == 0 && picture.rgb.empty());
    return false;
  }
  FUZZ_CHECK(why.empty());
  FUZZ_CHECK(picture.width >= 1 && picture.width <= limits.side);
  FUZZ_CHECK(picture.height >= 1 && picture.height <= limits.side);
  FUZZ_CHECK(static_cast<long long>(picture.width) * picture.height <= limits.pixels);
  FUZZ_CHECK(picture.rgb.size() == static_cast<std::size_t>(picture.width) *
                                       static_cast<std::size_t>(picture.height) * 3u);
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
  FUZZ_CHECK(std::strcmp(picture.format, png ? "PNG" : "JPEG") == 0);
  return true;
}
