#include "host/drawing/picture_pixels.h"

#include <array>
#include <cmath>

namespace host {

namespace {

// The screen's encoding, as libpng's simplified reader writes 8-bit output.
constexpr double kScreenExponent = 2.2;

// alpha^(1/2.2) for each alpha, scaled so a product needs no division.
const std::array<double, 256>& AlphaScales() {
  static const std::array<double, 256> scales = [] {
    std::array<double, 256> table{};
    for (int alpha = 0; alpha < 256; ++alpha) {
      table[static_cast<std::size_t>(alpha)] = std::pow(alpha / 255.0, 1.0 / kScreenExponent);
    }
    return table;
  }();
  return scales;
}

// Each 16-bit linear value's 8-bit encoding, the nearest level.
const std::array<std::uint8_t, 65536>& Encodings() {
  static const std::array<std::uint8_t, 65536> encodings = [] {
    std::array<std::uint8_t, 65536> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = static_cast<std::uint8_t>(std::floor(
          255.0 * std::pow(static_cast<double>(i) / 65535.0, 1.0 / kScreenExponent) + 0.5));
    }
    return table;
  }();
  return encodings;
}

}  // namespace

void EncodeLinear(const std::uint16_t* linear, std::size_t pixels, std::uint8_t* rgb) {
  const std::array<std::uint8_t, 65536>& encodings = Encodings();
  for (std::size_t i = 0; i < pixels * 3; ++i) rgb[i] = encodings[linear[i]];
}

void ComposeOverBlack(const std::uint8_t* rgba, std::size_t pixels, std::uint8_t* rgb) {
  const std::array<double, 256>& scales = AlphaScales();
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* from = rgba + i * 4;
    std::uint8_t* to = rgb + i * 3;
    const std::uint8_t alpha = from[3];
    const double scale = scales[alpha];
    for (std::size_t c = 0; c < 3; ++c) {
      to[c] = alpha == 255 ? from[c] : static_cast<std::uint8_t>(from[c] * scale + 0.5);
    }
  }
}

}  // namespace host
