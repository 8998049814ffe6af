// In the page, a player's picture is read by the page's reader: Emscripten
// has no Debian libpng or libjpeg-turbo.
#include "host/drawing/picture_file.h"
#include "host/drawing/picture_file_page.h"

namespace host {

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, Picture& picture, std::string& why,
                   const PictureLimits& limits) {
  return DecodePagePicture(bytes, size, picture, why, limits);
}

bool ReadPictureFile(const std::filesystem::path& file, Picture& picture, std::string& why,
                     const PictureLimits& limits) {
  return ReadPagePictureFile(file, picture, why, limits);
}

}  // namespace host
