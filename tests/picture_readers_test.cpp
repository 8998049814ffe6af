// One picture, one set of pixels: the page reads a player's picture with
// stb_image, the program with libpng and libjpeg-turbo, and both must show
// the same thing. Each fixture is written here with libpng's or libjpeg's
// own writer, in the forms screenshots and image editors use, and read by
// both readers.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/drawing/picture_file.h"
#include "host/drawing/picture_file_page.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 64;
constexpr int kHeight = 16;

// A PNG as libpng writes it. `samples` are the file's own, one per channel,
// rows top first; 16-bit ones are written big-endian, as PNG keeps them.
struct PngFixture {
  int depth = 8;
  int colourType = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  double gamma = 0;  // gAMA, 0 for none
  bool srgb = false;
  bool icc = false;
  std::vector<png_color> palette;
  Bytes transparency;  // tRNS for a palette
};

void AppendToBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

void NoFlush(png_structp) {}

// A display profile that is not sRGB's: a header and an empty tag table,
// which libpng checks and keeps.
Bytes IccProfile() {
  Bytes profile(132, 0);
  const auto put = [&profile](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) profile[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  put(0, 132);
  put(8, 0x02100000);
  std::copy_n("mntrRGB XYZ ", 12, profile.begin() + 12);
  std::copy_n("acsp", 4, profile.begin() + 36);
  put(68, 0x0000F6D6);  // D50
  put(72, 0x00010000);
  put(76, 0x0000D32D);
  return profile;
}

int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// Every channel runs through its whole range along a row, each channel and
// row at another pace, with the low bits of 16-bit samples in play too.
unsigned Sample(int x, int y, int channel, int depth, int colourType, int paletteSize) {
  if (colourType == PNG_COLOR_TYPE_PALETTE) return static_cast<unsigned>(x + y * 7) % paletteSize;
  const unsigned max = (1u << depth) - 1u;
  const unsigned step = static_cast<unsigned>(x * (channel + 1) * 37 + y * 11 + channel * 53);
  if (depth == 16) return (step * 1021u + static_cast<unsigned>(y * 13)) % (max + 1u);
  return step % (max + 1u);
}

Bytes WritePng(const PngFixture& f) {
  Bytes bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return {};
  }
  png_set_write_fn(png, &bytes, AppendToBytes, NoFlush);
  png_set_IHDR(png, info, kWidth, kHeight, f.depth, f.colourType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (f.gamma != 0) png_set_gAMA(png, info, f.gamma);
  if (f.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  const Bytes profile = IccProfile();
  if (f.icc) png_set_iCCP(png, info, "display", 0, profile.data(), 132);
  if (!f.palette.empty()) {
    png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
  }
  if (!f.transparency.empty()) {
    png_set_tRNS(png, info, f.transparency.data(), static_cast<int>(f.transparency.size()),
                 nullptr);
  }
  png_write_info(png, info);
  const int channels = Channels(f.colourType);
  const int bytesPerSample = f.depth == 16 ? 2 : 1;
  std::vector<Bytes> rows(kHeight, Bytes(static_cast<std::size_t>(kWidth * channels * 2), 0));
  std::vector<png_bytep> rowPointers;
  for (int y = 0; y < kHeight; ++y) {
    Bytes& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < channels; ++c) {
        const unsigned value =
            Sample(x, y, c, f.depth, f.colourType, static_cast<int>(f.palette.size()));
        const std::size_t at = static_cast<std::size_t>((x * channels + c) * bytesPerSample);
        if (bytesPerSample == 2) {
          row[at] = static_cast<std::uint8_t>(value >> 8);
          row[at + 1] = static_cast<std::uint8_t>(value);
        } else {
          row[at] = static_cast<std::uint8_t>(value);
        }
      }
    }
    rowPointers.push_back(row.data());
  }
  if (f.depth < 8) png_set_packing(png);
  png_write_image(png, rowPointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

Bytes OnePixelPng(int colourType, double gamma, Bytes pixel) {
  Bytes bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return {};
  }
  png_set_write_fn(png, &bytes, AppendToBytes, NoFlush);
  png_set_IHDR(png, info, 1, 1, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (gamma != 0) png_set_gAMA(png, info, gamma);
  png_write_info(png, info);
  png_bytep row = pixel.data();
  png_write_rows(png, &row, 1);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::vector<png_color> Palette() {
  std::vector<png_color> palette;
  for (int i = 0; i < 40; ++i) {
    palette.push_back({static_cast<png_byte>(i * 6), static_cast<png_byte>(255 - i * 5),
                       static_cast<png_byte>((i * 97) % 256)});
  }
  return palette;
}

Bytes PartialAlphas() {
  Bytes alphas;
  for (int i = 0; i < 40; ++i) alphas.push_back(static_cast<std::uint8_t>((i * 53) % 256));
  return alphas;
}

// A JPEG as libjpeg writes it from `components` channels; colour at half
// resolution both ways (4:2:0, libjpeg's default) unless `fullColour`.
Bytes WriteJpeg(J_COLOR_SPACE space, int components, bool fullColour = false,
                bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (fullColour) {
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row(static_cast<std::size_t>(kWidth * components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < components; ++c) {
        // Smooth, as photographs and screenshots of a game mostly are.
        row[static_cast<std::size_t>(x * components + c)] =
            static_cast<std::uint8_t>(20 + x * 3 + y * (c + 1) * 2);
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

struct Fixture {
  const char* name;
  Bytes file;
  int tolerance = 1;  // levels a channel
};

std::vector<Fixture> Fixtures() {
  PngFixture f;
  std::vector<Fixture> fixtures;
  const auto add = [&fixtures](const char* name, const PngFixture& png) {
    fixtures.push_back({name, WritePng(png)});
  };
  add("RGB, 8-bit", f);
  f.colourType = PNG_COLOR_TYPE_GRAY;
  add("grey, 8-bit", f);
  f.depth = 4;
  add("grey, 4-bit", f);
  f.depth = 16;
  add("grey, 16-bit", f);
  f = {};
  f.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
  add("grey and alpha, 8-bit", f);
  f.depth = 16;
  add("grey and alpha, 16-bit", f);
  f = {};
  f.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  add("RGBA, 8-bit, partial alpha", f);
  f.depth = 16;
  add("RGBA, 16-bit, partial alpha", f);
  f.gamma = 1.0 / 2.2;
  add("RGBA, 16-bit, gAMA 0.45455", f);
  f = {};
  f.colourType = PNG_COLOR_TYPE_RGB;
  f.depth = 16;
  add("RGB, 16-bit", f);
  f = {};
  f.colourType = PNG_COLOR_TYPE_PALETTE;
  f.palette = Palette();
  add("palette", f);
  f.transparency = PartialAlphas();
  add("palette with tRNS", f);
  f.gamma = 1.0;
  add("palette with tRNS, gAMA 1.0", f);
  f = {};
  f.gamma = 1.0;
  add("RGB, gAMA 1.0", f);
  f.colourType = PNG_COLOR_TYPE_GRAY;
  add("grey, gAMA 1.0", f);
  f.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  add("RGBA, gAMA 1.0", f);
  f.depth = 16;
  add("RGBA, 16-bit, gAMA 1.0", f);
  f = {};
  f.gamma = 1.0 / 2.2;
  add("RGB, gAMA 0.45455", f);
  f.gamma = 0.7;
  add("RGB, gAMA 0.7", f);
  f = {};
  f.srgb = true;
  add("RGB, sRGB chunk", f);
  f.depth = 16;
  add("RGB, 16-bit, sRGB chunk", f);
  f = {};
  f.icc = true;
  add("RGB, ICC profile", f);
  f.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  f.depth = 16;
  add("RGBA, 16-bit, ICC profile", f);
  f = {};
  f.interlaced = true;
  f.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  add("RGBA, interlaced", f);
  f.depth = 16;
  f.gamma = 1.0;
  add("RGBA, 16-bit, interlaced, gAMA 1.0", f);
  f.gamma = 0;
  f.srgb = true;
  add("RGBA, 16-bit, interlaced, sRGB", f);
  f.colourType = PNG_COLOR_TYPE_GRAY;
  add("grey, 16-bit, interlaced, sRGB", f);
  fixtures.push_back({"JPEG, grey", WriteJpeg(JCS_GRAYSCALE, 1)});
  fixtures.push_back({"JPEG, YCbCr 4:4:4", WriteJpeg(JCS_RGB, 3, true)});
  fixtures.push_back({"JPEG, YCbCr 4:4:4, progressive", WriteJpeg(JCS_RGB, 3, true, true)});
  // Colour at half resolution is brought back to full by each decoder's own
  // upsampling: libjpeg-turbo rounds every other pixel's halves down,
  // stb_image rounds every half up, so a chroma value can differ by one and,
  // through the conversion to RGB (Cr weighs 1.402, Cb 1.772), a channel by
  // two.
  fixtures.push_back({"JPEG, YCbCr 4:2:0", WriteJpeg(JCS_RGB, 3), 2});
  return fixtures;
}

struct Read {
  bool read = false;
  host::Picture picture;
  std::string why;
};

Read Program(const Bytes& file) {
  Read r;
  r.read = host::DecodePicture(file.data(), file.size(), r.picture, r.why);
  return r;
}

Read Page(const Bytes& file) {
  Read r;
  r.read = host::DecodePagePicture(file.data(), file.size(), r.picture, r.why);
  return r;
}

TEST(PictureReaders, ThePageGivesTheProgramsPixels) {
  int worst = 0;
  std::string worstAt;
  for (const Fixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    const Read program = Program(fixture.file);
    const Read page = Page(fixture.file);
    ASSERT_TRUE(program.read) << program.why;
    ASSERT_TRUE(page.read) << page.why;
    ASSERT_EQ(page.picture.width, program.picture.width);
    ASSERT_EQ(page.picture.height, program.picture.height);
    EXPECT_STREQ(page.picture.format, program.picture.format);
    ASSERT_EQ(page.picture.rgb.size(), program.picture.rgb.size());
    int largest = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < page.picture.rgb.size(); ++i) {
      const int difference = std::abs(page.picture.rgb[i] - program.picture.rgb[i]);
      if (difference > largest) {
        largest = difference;
        at = i;
      }
    }
    EXPECT_LE(largest, fixture.tolerance)
        << "pixel " << at / 3 << ", channel " << at % 3 << ": the page gives "
        << int{page.picture.rgb[at]} << ", the program " << int{program.picture.rgb[at]};
    std::printf("  %-45s %d level(s) at most\n", fixture.name, largest);
    if (largest > worst) {
      worst = largest;
      worstAt = fixture.name;
    }
  }
  std::printf("The readers' worst difference: %d level(s)%s%s\n", worst, worst > 0 ? ", in " : "",
              worstAt.c_str());
}

// The two figures that differed: a grey of 64 in a file whose samples are
// linear is 136 at the screen's gamma, and half-transparent white over
// black is 186, mixed in linear light.
TEST(PictureReaders, GammaAndTransparencyAsLibpngReadsThem) {
  struct Case {
    const char* name;
    Bytes file;
    int expected;
  };
  const Case cases[] = {
      {"grey 64, gAMA 1.0", OnePixelPng(PNG_COLOR_TYPE_GRAY, 1.0, {64}), 136},
      {"white at alpha 128", OnePixelPng(PNG_COLOR_TYPE_RGB_ALPHA, 0, {255, 255, 255, 128}), 186},
      {"grey 64, no gAMA", OnePixelPng(PNG_COLOR_TYPE_GRAY, 0, {64}), 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Read& read : {Program(c.file), Page(c.file)}) {
      ASSERT_TRUE(read.read) << read.why;
      EXPECT_NEAR(read.picture.rgb[0], c.expected, 1);
    }
  }
}

// Files that would lead stb_image 2.27 astray are refused before it reads
// them: a Huffman table whose counts add up to more than its 256 codes,
// which it writes past; a scan using a table never defined; and a chunk
// longer than the file, for which it makes room before it finds the file
// shorter. The program refuses them too.
TEST(PictureReaders, ThePageRefusesFilesThatLeadStbImageAstray) {
  Bytes huffman = WriteJpeg(JCS_GRAYSCALE, 1);
  std::size_t table = 0;
  for (std::size_t i = 0; i + 1 < huffman.size() && table == 0; ++i) {
    if (huffman[i] == 0xFF && huffman[i + 1] == 0xC4) table = i;
  }
  ASSERT_NE(table, 0u);
  // Marker (2), length (2), class and number (1), then sixteen counts.
  for (std::size_t i = 0; i < 16; ++i) huffman[table + 5 + i] = 17;

  // The first scan's first component takes its AC codes from table 3,
  // which the file never defines: stb_image would read them from memory it
  // never wrote.
  Bytes undefinedTable = WriteJpeg(JCS_GRAYSCALE, 1);
  std::size_t scan = 0;
  for (std::size_t i = 0; i + 1 < undefinedTable.size() && scan == 0; ++i) {
    if (undefinedTable[i] == 0xFF && undefinedTable[i + 1] == 0xDA) scan = i;
  }
  ASSERT_NE(scan, 0u);
  // Marker (2), length (2), components (1), the first one's number (1), then
  // its DC and AC tables.
  undefinedTable[scan + 6] = 0x03;

  Bytes longChunk = OnePixelPng(PNG_COLOR_TYPE_GRAY, 0, {64});
  // The signature (8) and IHDR (25), then IDAT's length.
  ASSERT_EQ(std::string(longChunk.begin() + 37, longChunk.begin() + 41), "IDAT");
  longChunk[33] = 0x3F;

  struct Case {
    const char* name;
    const Bytes& file;
    const char* why;
  };
  const Case cases[] = {
      {"a Huffman table of 272 codes", huffman,
       "the JPEG picture is damaged or cut short (stb_image: bad DHT header)"},
      {"a scan whose Huffman table is never defined", undefinedTable,
       "the JPEG picture is damaged or cut short (a scan uses a Huffman table it never defines)"},
      {"an IDAT chunk of a gigabyte in a file of 70 bytes", longChunk,
       "the PNG picture is damaged or cut short (a chunk runs past the end of the file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read page = Page(c.file);
    EXPECT_FALSE(page.read);
    EXPECT_EQ(page.why, c.why);
    EXPECT_FALSE(Program(c.file).read);
  }
}

// libpng's own 8-bit output of a 16-bit interlaced picture takes some rows
// from others; read as linear light they come out as without interlacing.
TEST(PictureReaders, SixteenBitInterlacedIsReadAsWithoutInterlacing) {
  for (int colourType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB_ALPHA}) {
    SCOPED_TRACE(colourType);
    PngFixture f;
    f.colourType = colourType;
    f.depth = 16;
    const Read plain = Program(WritePng(f));
    f.interlaced = true;
    const Read interlaced = Program(WritePng(f));
    ASSERT_TRUE(plain.read) << plain.why;
    ASSERT_TRUE(interlaced.read) << interlaced.why;
    EXPECT_EQ(interlaced.picture.rgb, plain.picture.rgb);
  }
}

// What one reader cannot show as the other does is refused by both in the
// same words; other refusals keep each reader's own.
TEST(PictureReaders, RefuseACmykJpegInTheSameWords) {
  const Bytes cmyk = WriteJpeg(JCS_CMYK, 4);
  const Read program = Program(cmyk);
  const Read page = Page(cmyk);
  EXPECT_FALSE(program.read);
  EXPECT_FALSE(page.read);
  EXPECT_EQ(page.why, program.why);
  EXPECT_EQ(program.why,
            "it is a CMYK JPEG, a printer's picture rather than a screen's: save it as RGB");

  // The size limit is checked before the colours are, in both.
  host::PictureLimits small;
  small.side = 8;
  host::Picture picture;
  std::string why;
  EXPECT_FALSE(host::DecodePagePicture(cmyk.data(), cmyk.size(), picture, why, small));
  EXPECT_EQ(why.rfind("it is 64x16 pixels", 0), 0u) << why;
}

}  // namespace
