// The page's reader of a player's picture, under names of its own so that
// the program's tests and fuzzers can run it beside the program's reader.
// In the page it is the reader: picture_file_web.cpp gives it the names of
// picture_file.h. Same contract, same limits, same pixels within a level per
// channel, same refusals where the decoders allow (picture_pixels.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/drawing/picture_file.h"

namespace host {

bool DecodePagePicture(const std::uint8_t* bytes, std::size_t size, Picture& picture,
                       std::string& why, const PictureLimits& limits = {});

// The page's files are its own file system's, where no pipe or device can
// be; what is not a regular file is refused all the same.
bool ReadPagePictureFile(const std::filesystem::path& file, Picture& picture, std::string& why,
                         const PictureLimits& limits = {});

}  // namespace host
