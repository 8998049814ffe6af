// Decodes any bytes as a player's picture, the way --backdrop reads one, and
// scales what decodes to cover a small screen. A picture is either refused
// with a reason and nothing kept, or read whole within the limits and drawn
// opaque over every pixel of the screen.

#include <cstdint>
#include <cstring>
#include <string>

#include "decoded_picture_checks.h"
#include "fuzz_check.h"
#include "host/drawing/cover_fit.h"
#include "host/drawing/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Smaller than a player's limits, so the fuzzer spends its time on the
  // decoders' paths rather than on filling large pictures.
  const host::PictureLimits limits{512, 256 * 256};
  host::Picture picture;
  std::string why;
  const bool read = host::DecodePicture(data, size, picture, why, limits);
  if (!CheckDecodedPicture(data, size, read, picture, why, limits)) return 0;

  // Screens of odd shapes, wider and taller than the picture, so that both
  // the crop and both filters run.
  const int screens[][2] = {{7, 5}, {3, 11}, {picture.width, picture.height}};
  for (const auto& screen : screens) {
    const host::Image image = host::CoverScreen(picture, screen[0], screen[1]);
    FUZZ_CHECK(image.width == screen[0] && image.height == screen[1]);
    FUZZ_CHECK(image.rgba.size() == static_cast<std::size_t>(screen[0]) * screen[1] * 4u);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) FUZZ_CHECK(image.rgba[i] == 255);
  }
  return 0;
}
