#include "host/drawing/cover_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace host {

namespace {

// For each pixel of one axis of the screen, the picture's pixels that go
// into it and their weights, which add up to one.
struct Taps {
  std::vector<int> first;  // the first weight's index into `index` and `weight`
  std::vector<int> count;
  std::vector<int> index;  // a picture pixel, clamped to the picture
  std::vector<float> weight;
};

// `offset` is where the screen's first pixel starts, in scaled pixels.
Taps AxisTaps(int screenPixels, int picturePixels, double scale, double offset) {
  Taps taps;
  taps.first.reserve(static_cast<std::size_t>(screenPixels));
  taps.count.reserve(static_cast<std::size_t>(screenPixels));
  // A tent one picture pixel wide each side when enlarging (bilinear), as
  // wide as a screen pixel covers when shrinking.
  const double radius = std::max(1.0, 1.0 / scale);
  for (int out = 0; out < screenPixels; ++out) {
    // The screen pixel's centre, in the picture's pixels, whose centres lie
    // at i + 0.5.
    const double centre = (offset + out + 0.5) / scale - 0.5;
    const int from = static_cast<int>(std::ceil(centre - radius));
    const int to = static_cast<int>(std::floor(centre + radius));
    const int first = static_cast<int>(taps.weight.size());
    double total = 0.0;
    for (int i = from; i <= to; ++i) {
      const double weight = 1.0 - std::fabs(i - centre) / radius;
      if (weight <= 0.0) continue;
      taps.index.push_back(std::clamp(i, 0, picturePixels - 1));
      taps.weight.push_back(static_cast<float>(weight));
      total += weight;
    }
    if (total <= 0.0) {  // cannot happen with a radius of at least one; kept safe
      taps.index.push_back(std::clamp(static_cast<int>(std::lround(centre)), 0, picturePixels - 1));
      taps.weight.push_back(1.0f);
      total = 1.0;
    }
    for (std::size_t i = static_cast<std::size_t>(first); i < taps.weight.size(); ++i) {
      taps.weight[i] = static_cast<float>(taps.weight[i] / total);
    }
    taps.first.push_back(first);
    taps.count.push_back(static_cast<int>(taps.weight.size()) - first);
  }
  return taps;
}

std::uint8_t ToByte(float value) {
  return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

}  // namespace

CoverGeometry CoverFit(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
  CoverGeometry geometry;
  if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
    return geometry;
  }
  geometry.scale = std::max(static_cast<double>(screenWidth) / pictureWidth,
                            static_cast<double>(screenHeight) / pictureHeight);
  // The side that sets the scale fits exactly; the other reaches past.
  geometry.scaledWidth =
      std::max(screenWidth, static_cast<int>(std::lround(pictureWidth * geometry.scale)));
  geometry.scaledHeight =
      std::max(screenHeight, static_cast<int>(std::lround(pictureHeight * geometry.scale)));
  geometry.cropX = (geometry.scaledWidth - screenWidth) / 2;
  geometry.cropY = (geometry.scaledHeight - screenHeight) / 2;
  return geometry;
}

Image CoverScreen(const Picture& picture, int screenWidth, int screenHeight) {
  Image image;
  if (picture.width <= 0 || picture.height <= 0 || screenWidth <= 0 || screenHeight <= 0 ||
      picture.rgb.size() !=
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3u) {
    return image;
  }
  image.width = screenWidth;
  image.height = screenHeight;
  image.rgba.resize(static_cast<std::size_t>(screenWidth) * static_cast<std::size_t>(screenHeight) *
                    4u);
  const std::size_t pictureRow = static_cast<std::size_t>(picture.width) * 3u;

  if (picture.width == screenWidth && picture.height == screenHeight) {
    for (std::size_t pixel = 0, count = image.rgba.size() / 4u; pixel < count; ++pixel) {
      std::copy_n(picture.rgb.data() + pixel * 3u, 3, image.rgba.data() + pixel * 4u);
      image.rgba[pixel * 4u + 3u] = 255;
    }
    return image;
  }

  const double scale = std::max(static_cast<double>(screenWidth) / picture.width,
                                static_cast<double>(screenHeight) / picture.height);
  // The crop, centred, in scaled pixels: half of what reaches past each side.
  const double offsetX = (picture.width * scale - screenWidth) / 2.0;
  const double offsetY = (picture.height * scale - screenHeight) / 2.0;
  const Taps across = AxisTaps(screenWidth, picture.width, scale, offsetX);
  const Taps down = AxisTaps(screenHeight, picture.height, scale, offsetY);

  // Down first, a screen row at a time, into one row of the picture's width;
  // then across it. Only one row is ever held besides the two pictures.
  std::vector<float> column(pictureRow);
  for (int y = 0; y < screenHeight; ++y) {
    std::fill(column.begin(), column.end(), 0.0f);
    const int first = down.first[static_cast<std::size_t>(y)];
    const int count = down.count[static_cast<std::size_t>(y)];
    for (int tap = first; tap < first + count; ++tap) {
      const float weight = down.weight[static_cast<std::size_t>(tap)];
      const std::uint8_t* row =
          picture.rgb.data() +
          pictureRow * static_cast<std::size_t>(down.index[static_cast<std::size_t>(tap)]);
      for (std::size_t i = 0; i < pictureRow; ++i) column[i] += weight * static_cast<float>(row[i]);
    }
    std::uint8_t* out = image.rgba.data() + static_cast<std::size_t>(y) * screenWidth * 4u;
    for (int x = 0; x < screenWidth; ++x) {
      float red = 0.0f, green = 0.0f, blue = 0.0f;
      const int from = across.first[static_cast<std::size_t>(x)];
      const int taps = across.count[static_cast<std::size_t>(x)];
      for (int tap = from; tap < from + taps; ++tap) {
        const float weight = across.weight[static_cast<std::size_t>(tap)];
        const float* source =
            column.data() +
            static_cast<std::size_t>(across.index[static_cast<std::size_t>(tap)]) * 3u;
        red += weight * source[0];
        green += weight * source[1];
        blue += weight * source[2];
      }
      out[0] = ToByte(red);
      out[1] = ToByte(green);
      out[2] = ToByte(blue);
      out[3] = 255;
      out += 4;
    }
  }
  return image;
}

}  // namespace host
