// The page's reader of a player's picture, over stb_image, the decoder the
// page already carries. stb_image decodes the samples; what libpng's
// simplified reader does with them for the program is done here again, so
// that both give the same pixels: with 8 bits a channel, colours brought
// from the file's gamma to the screen's with libpng's own tables, then
// transparency over black; with 16, colours to linear light and over black
// there, then to 8 bits (picture_pixels.h, the rule both share). The size
// the header declares is checked against the limits before a pixel is
// decoded, and what would lead stb_image 2.27 astray is refused before it
// reads the file.
#include "host/drawing/picture_file_page.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "host/drawing/picture_pixels.h"

namespace host {

namespace {

const char* FormatOf(const std::uint8_t* bytes, std::size_t size) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return "PNG";
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
  return nullptr;
}

std::uint32_t Big32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) |
         std::uint32_t{at[3]};
}

// --- Gamma, as libpng 1.6 computes it --------------------------------------
// libpng writes gammas as fixed-point numbers in units of 1/100000 and
// rounds each step as below; the tables are its own, so the results agree
// to the level rather than to within a rounding.

using Fixed = std::int32_t;  // libpng's png_fixed_point

constexpr Fixed kUnit = 100000;
// What the simplified reader writes 8-bit output for: "sRGB", gamma 2.2.
constexpr Fixed kScreenGamma = 220000;
// The file's gamma when it names none: sRGB's encoding, 1/2.2, for 8-bit
// samples; linear for 16-bit ones, which libpng takes to be linear data.
constexpr Fixed kSrgbFileGamma = 45455;
constexpr Fixed kLinearFileGamma = kUnit;
// A correction closer to none than this is not made.
constexpr Fixed kGammaThreshold = 5000;

Fixed Product(Fixed a, Fixed b) {
  const double r = std::floor(a * 1e-5 * b + 0.5);
  return r <= 2147483647.0 && r >= -2147483648.0 ? static_cast<Fixed>(r) : 0;
}

Fixed Reciprocal(Fixed a) {
  const double r = std::floor(1e10 / a + 0.5);
  return r <= 2147483647.0 && r >= -2147483648.0 ? static_cast<Fixed>(r) : 0;
}

Fixed ReciprocalOfProduct(Fixed a, Fixed b) {
  const double r = std::floor(1e15 / a / b + 0.5);
  return r <= 2147483647.0 && r >= -2147483648.0 ? static_cast<Fixed>(r) : 0;
}

bool Significant(Fixed gamma) {
  return gamma < kUnit - kGammaThreshold || gamma > kUnit + kGammaThreshold;
}

// PNG's checksum of a chunk's type and data.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// What libpng reads from a PNG's chunks before the pixels that bears on
// their values.
struct PngColour {
  bool sixteenBit = false;
  Fixed fileGamma = 0;      // 0: none named
  int significantBits = 0;  // from sBIT; 0: none
};

// libpng takes a gAMA or sRGB chunk only before PLTE and IDAT, with a
// correct checksum and a valid value; the first gAMA counts, and sRGB
// overrides it. An iCCP profile is not read for its gamma.
PngColour ReadPngColour(const std::uint8_t* bytes, std::size_t size) {
  PngColour colour;
  bool fromGama = false;
  bool fromSrgb = false;
  int colourType = -1;
  int depth = 0;
  std::size_t at = 8;
  while (size - at >= 12) {
    const std::uint32_t length = Big32(bytes + at);
    if (length > size - at - 12) break;
    const std::uint8_t* type = bytes + at + 4;
    const std::uint8_t* data = bytes + at + 8;
    const bool whole = Big32(data + length) == Crc32(type, length + 4u);
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0 ||
        std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
      depth = data[8];
      colourType = data[9];
      colour.sixteenBit = depth == 16;
    } else if (whole && std::memcmp(type, "gAMA", 4) == 0 && length == 4 && !fromGama &&
               !fromSrgb) {
      const std::uint32_t gamma = Big32(data);
      if (gamma >= 16 && gamma <= 625000000) {
        colour.fileGamma = static_cast<Fixed>(gamma);
        fromGama = true;
      }
    } else if (whole && std::memcmp(type, "sRGB", 4) == 0 && length == 1 && data[0] < 4) {
      colour.fileGamma = kSrgbFileGamma;
      fromSrgb = true;
    } else if (whole && std::memcmp(type, "sBIT", 4) == 0) {
      // Grey, RGB, palette, grey and alpha, RGBA.
      static const int kLengths[7] = {1, 0, 3, 3, 2, 0, 4};
      const int sample = colourType == 3 ? 8 : depth;
      if (colourType >= 0 && colourType <= 6 &&
          length == static_cast<std::uint32_t>(kLengths[colourType]) && length > 0) {
        bool valid = true;
        for (std::uint32_t i = 0; i < length; ++i)
          valid = valid && data[i] >= 1 && data[i] <= sample;
        if (valid) {
          const bool coloured = (colourType & 2) != 0;
          colour.significantBits =
              coloured ? std::max({data[0], data[1], data[2]}) : static_cast<int>(data[0]);
        }
      }
    }
    at += 12u + length;
  }
  return colour;
}

// libpng's png_gamma_8bit_correct.
int Correct8(int value, Fixed gamma) {
  if (value <= 0 || value >= 255) return value;
  return static_cast<int>(std::floor(255 * std::pow(value / 255.0, gamma * 1e-5) + 0.5));
}

// 16-bit samples to linear light, as libpng's png_build_16bit_table does
// it: with an sBIT chunk only a sample's significant bits count.
std::vector<std::uint16_t> LinearTable(Fixed fileGamma, int significantBits, unsigned& shift) {
  shift = significantBits > 0 && significantBits < 16 ? 16u - significantBits : 0u;
  if (shift > 8u) shift = 8u;
  const std::uint32_t max = (1u << (16u - shift)) - 1u;
  const Fixed gamma = Reciprocal(fileGamma);
  std::vector<std::uint16_t> table(std::size_t{max} + 1u);
  for (std::uint32_t i = 0; i <= max; ++i) {
    table[i] = static_cast<std::uint16_t>(
        std::floor(65535.0 * std::pow(i / static_cast<double>(max), gamma * 1e-5) + 0.5));
  }
  return table;
}

Fixed FileGamma(const PngColour& colour) {
  if (colour.fileGamma != 0) return colour.fileGamma;
  return colour.sixteenBit ? kLinearFileGamma : kSrgbFileGamma;
}

// 8-bit samples as libpng's simplified reader gives them to the program:
// colours at the screen's gamma, alpha straight.
void ToScreen(const std::uint8_t* samples, std::size_t pixels, const PngColour& colour,
              std::uint8_t* rgba) {
  const Fixed fileGamma = FileGamma(colour);
  const bool corrected = Significant(Product(kScreenGamma, fileGamma));
  const Fixed gamma = ReciprocalOfProduct(fileGamma, kScreenGamma);
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(corrected ? Correct8(i, gamma) : i);
  }
  for (std::size_t i = 0; i < pixels * 4; ++i) {
    rgba[i] = i % 4 == 3 ? samples[i] : table[samples[i]];
  }
}

// 16-bit samples as libpng's simplified reader gives them to the program:
// linear light, multiplied by alpha (over black), three values a pixel.
void ToLinear(const std::uint16_t* samples, std::size_t pixels, const PngColour& colour,
              std::uint16_t* linear) {
  const Fixed fileGamma = FileGamma(colour);
  const bool corrected = Significant(fileGamma);
  unsigned shift = 0;
  const std::vector<std::uint16_t> table =
      corrected ? LinearTable(fileGamma, colour.significantBits, shift)
                : std::vector<std::uint16_t>{};
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint32_t alpha = samples[i * 4 + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      const std::uint32_t value =
          corrected ? table[samples[i * 4 + c] >> shift] : samples[i * 4 + c];
      // libpng's png_composite_16 over black.
      std::uint32_t mixed = value;
      if (alpha != 65535) {
        const std::uint32_t product = value * alpha + 32768u;
        mixed = ((product + (product >> 16)) >> 16) & 0xFFFFu;
      }
      linear[i * 3 + c] = static_cast<std::uint16_t>(mixed);
    }
  }
}

// Whether every chunk, to IEND, lies within the file. stb_image makes room
// for an IDAT chunk as long as it says it is before it finds the file
// shorter: a few hundred bytes can ask for a gigabyte.
bool PngChunksFit(const std::uint8_t* bytes, std::size_t size) {
  std::size_t at = 8;
  while (size - at >= 12) {
    const std::uint32_t length = Big32(bytes + at);
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at += 12u + length;
  }
  return size == at;
}

// --- JPEG ---------------------------------------------------------------------

// The number of components the frame header declares, 0 if none is found
// before the scan starts.
int JpegComponents(const std::uint8_t* bytes, std::size_t size) {
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return 0;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 0;  // the scan or the end
    const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return at + 9 < size && length >= 8 ? bytes[at + 9] : 0;
    at += 2 + length;
  }
  return 0;
}

// stb_image 2.27 builds a Huffman table of as many codes as the table's
// counts add up to, into room for 256, and writes past it when they add up
// to more. Every place it could take for a table is checked the way it
// reads one: each FF C4 and the tables after it, bytes past the end read
// as zero.
bool JpegHuffmanTablesFit(const std::uint8_t* bytes, std::size_t size) {
  const auto byte = [bytes, size](std::size_t at) -> unsigned {
    return at < size ? bytes[at] : 0u;
  };
  for (std::size_t marker = 0; marker + 1 < size; ++marker) {
    if (bytes[marker] != 0xFF || bytes[marker + 1] != 0xC4) continue;
    long left = static_cast<long>((byte(marker + 2) << 8) | byte(marker + 3)) - 2;
    std::size_t at = marker + 4;
    while (left > 0 && at < size) {
      unsigned codes = 0;
      for (std::size_t i = 1; i <= 16; ++i) codes += byte(at + i);
      if (codes > 256) return false;
      left -= 17 + static_cast<long>(codes);
      at += 17 + codes;
    }
  }
  return true;
}

// stb_image decodes a scan with whichever Huffman tables its components
// name, and one the file never defined is memory it never wrote: it reads
// symbols out of it and indexes with them. libjpeg refuses such a scan.
// Tables are defined in file order, and scans may come between them.
bool JpegScansUseDefinedTables(const std::uint8_t* bytes, std::size_t size) {
  bool defined[2][4] = {};  // [DC or AC][table]
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) {  // the coded data of a scan, up to its next marker
      ++at;
      continue;
    }
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) break;
    const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    const std::uint8_t* segment = bytes + at + 4;
    const std::size_t segmentSize = std::min(length >= 2 ? length - 2 : 0, size - at - 4);
    if (marker == 0xC4) {
      for (std::size_t p = 0; p + 17 <= segmentSize;) {
        const unsigned kind = segment[p] >> 4;
        const unsigned table = segment[p] & 15u;
        if (kind <= 1 && table <= 3) defined[kind][table] = true;
        std::size_t codes = 0;
        for (std::size_t i = 1; i <= 16; ++i) codes += segment[p + i];
        p += 17 + codes;
      }
    } else if (marker == 0xDA && segmentSize >= 1) {
      const std::size_t components = segment[0];
      if (segmentSize < 1 + components * 2 + 3) return false;
      const unsigned first = segment[1 + components * 2];
      const unsigned last = segment[2 + components * 2];
      const unsigned high = segment[3 + components * 2] >> 4;
      for (std::size_t c = 0; c < components; ++c) {
        const unsigned tables = segment[2 + c * 2];
        const bool usesDc = first == 0 && high == 0;
        const bool usesAc = last > 0 || first > 0;
        if (usesDc && ((tables >> 4) > 3 || !defined[0][tables >> 4])) return false;
        if (usesAc && ((tables & 15u) > 3 || !defined[1][tables & 15u])) return false;
      }
    }
    if (length < 2) break;
    at += 2 + length;
  }
  return true;
}

std::string Damaged(const char* format) {
  return std::string("the ") + format +
         " picture is damaged or cut short (stb_image: " + stbi_failure_reason() + ")";
}

}  // namespace

bool DecodePagePicture(const std::uint8_t* bytes, std::size_t size, Picture& picture,
                       std::string& why, const PictureLimits& limits) {
  picture = Picture{};
  why.clear();
  if (bytes == nullptr || size == 0) {
    why = "it is empty";
    return false;
  }
  const char* format = FormatOf(bytes, size);
  if (!format || size > static_cast<std::size_t>(INT32_MAX)) {
    why = "it is not a PNG or JPEG picture";
    return false;
  }
  const bool png = std::strcmp(format, "PNG") == 0;
  // Before stb_image reads anything: its header reader builds the tables too.
  if (!png && !JpegHuffmanTablesFit(bytes, size)) {
    why = "the JPEG picture is damaged or cut short (stb_image: bad DHT header)";
    return false;
  }
  if (!png && !JpegScansUseDefinedTables(bytes, size)) {
    why = "the JPEG picture is damaged or cut short (a scan uses a Huffman table it never defines)";
    return false;
  }
  const int length = static_cast<int>(size);
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
    why = Damaged(format);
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
  if (!png && JpegComponents(bytes, size) == 4) {
    why = kCmykJpegRefusal;
    return false;
  }
  if (png && !PngChunksFit(bytes, size)) {
    why = "the PNG picture is damaged or cut short (a chunk runs past the end of the file)";
    return false;
  }
  const PngColour colour = png ? ReadPngColour(bytes, size) : PngColour{};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Four channels, so transparency can be put over black.
  if (png && stbi_is_16_bit_from_memory(bytes, length)) {
    std::unique_ptr<stbi_us, void (*)(void*)> samples(
        stbi_load_16_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
    if (!samples) {
      why = Damaged(format);
      return false;
    }
    std::vector<std::uint16_t> linear(count * 3);
    ToLinear(samples.get(), count, colour, linear.data());
    picture.rgb.resize(count * 3);
    EncodeLinear(linear.data(), count, picture.rgb.data());
  } else {
    std::unique_ptr<stbi_uc, void (*)(void*)> samples(
        stbi_load_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
    if (!samples) {
      why = Damaged(format);
      return false;
    }
    // libjpeg-turbo's colours are the screen's as they stand.
    if (png) ToScreen(samples.get(), count, colour, samples.get());
    picture.rgb.resize(count * 3);
    ComposeOverBlack(samples.get(), count, picture.rgb.data());
  }
  picture.width = width;
  picture.height = height;
  picture.format = format;
  return true;
}

bool ReadPagePictureFile(const std::filesystem::path& file, Picture& picture, std::string& why,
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
  return DecodePagePicture(bytes.data(), bytes.size(), picture, why, limits);
}

}  // namespace host
