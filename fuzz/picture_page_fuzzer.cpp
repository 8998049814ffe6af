// Decodes any bytes as a player's upload, through the reader the page uses
// (stb_image, with the program's gamma and transparency rules), built
// natively with the page's own limits. A picture is either refused with a
// reason and nothing kept, or read whole within the limits, and then covers
// small screens opaquely.

#include <cstdint>
#include <cstring>
#include <string>

#include "decoded_picture_checks.h"
#include "fuzz_check.h"
#include "host/drawing/cover_fit.h"
#include "host/drawing/picture_file_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The page's limits, as an upload meets them: a few bytes may declare a
  // picture of 8192x8192, and what the reader does with that is what a
  // stranger's file can make the page do.
  const host::PictureLimits limits;
  host::Picture picture;
  std::string why;
  const bool read = host::DecodePagePicture(data, size, picture, why, limits);
  if (!CheckDecodedPicture(data, size, read, picture, why, limits)) return 0;

  // Screens of odd shapes, wider and taller than most pictures, so that the
  // crop and both filters run; never the picture's own size, which may be
  // 64 Mi pixels.
  const int screens[][2] = {{7, 5}, {3, 11}};
  for (const auto& screen : screens) {
    const host::Image image = host::CoverScreen(picture, screen[0], screen[1]);
    FUZZ_CHECK(image.width == screen[0] && image.height == screen[1]);
    FUZZ_CHECK(image.rgba.size() == static_cast<std::size_t>(screen[0]) * screen[1] * 4u);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) FUZZ_CHECK(image.rgba[i] == 255);
  }
  return 0;
}
