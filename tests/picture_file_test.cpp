// A player's own picture behind the game: read by libpng and libjpeg-turbo,
// bounded before it is decoded, refused with a reason a player can act on,
// and scaled to cover the screen as a screenshot taken at another size.

#include "host/drawing/picture_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/drawing/cover_fit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<Bytes*>(context);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

// `channels` bytes a pixel, top row first.
Bytes Png(int width, int height, int channels, const Bytes& pixels) {
  Bytes bytes;
  EXPECT_NE(stbi_write_png_to_func(Append, &bytes, width, height, channels, pixels.data(),
                                   width * channels),
            0);
  return bytes;
}

Bytes Jpeg(int width, int height, int channels, const Bytes& pixels) {
  Bytes bytes;
  EXPECT_NE(stbi_write_jpg_to_func(Append, &bytes, width, height, channels, pixels.data(), 95), 0);
  return bytes;
}

Bytes Solid(int width, int height, Bytes pixel) {
  Bytes pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
  return pixels;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// A PNG whose header declares another size (with a correct checksum), over
// pixel data for the size it had: only the header says it is large.
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes png = Png(2, 2, 3, Solid(2, 2, {1, 2, 3}));
  // The signature (8), IHDR's length and type (8), then width and height.
  PutBig32(png.data() + 16, width);
  PutBig32(png.data() + 20, height);
  PutBig32(png.data() + 29, Crc32(png.data() + 12, 17));
  return png;
}

// A JPEG whose frame header declares another size.
Bytes JpegDeclaring(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = Jpeg(8, 8, 3, Solid(8, 8, {10, 20, 30}));
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // Marker (2), length (2), precision (1), height (2), width (2).
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no baseline frame header in the JPEG";
  return jpeg;
}

Bytes Prefix(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes FirstHalf(const Bytes& bytes) {
  return Prefix(bytes, bytes.size() / 2);
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

host::Picture Decode(const Bytes& bytes, std::string& why, const host::PictureLimits& limits = {}) {
  host::Picture picture;
  const bool read = host::DecodePicture(bytes.data(), bytes.size(), picture, why, limits);
  EXPECT_EQ(read, why.empty()) << why;
  return picture;
}

TEST(PictureFile, DecodesPngAndJpegToOpaqueRgb) {
  struct Case {
    const char* name;
    Bytes file;
    const char* format;
    Bytes firstPixel;
    int tolerance;  // JPEG is lossy
  };
  const Case cases[] = {
      {"RGB PNG",
       Png(3, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 8, 8, 8, 7, 7, 7}),
       "PNG",
       {255, 0, 0},
       0},
      // Transparency over black, as nothing lies behind the game's picture;
      // libpng blends in linear light, so half white is 186, not 128.
      {"half-transparent RGBA PNG",
       Png(2, 2, 4, Solid(2, 2, {255, 255, 255, 128})),
       "PNG",
       {186, 186, 186},
       1},
      {"grey PNG", Png(2, 2, 1, Solid(2, 2, {77})), "PNG", {77, 77, 77}, 0},
      {"colour JPEG", Jpeg(16, 8, 3, Solid(16, 8, {200, 100, 50})), "JPEG", {200, 100, 50}, 3},
      {"grey JPEG", Jpeg(8, 8, 1, Solid(8, 8, {90})), "JPEG", {90, 90, 90}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const host::Picture picture = Decode(c.file, why);
    ASSERT_EQ(why, "");
    EXPECT_STREQ(picture.format, c.format);
    ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width) * picture.height * 3u);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(picture.rgb[static_cast<std::size_t>(channel)],
                  c.firstPixel[static_cast<std::size_t>(channel)], c.tolerance);
    }
  }
  std::string why;
  const host::Picture rgb = Decode(cases[0].file, why);
  EXPECT_EQ(rgb.width, 3);
  EXPECT_EQ(rgb.height, 2);
  // The last pixel of the second row: rows are top first.
  EXPECT_EQ(rgb.rgb[15], 7);
}

TEST(PictureFile, RefusesWhatIsNoPictureOrTooLarge) {
  const host::PictureLimits small{64, 64 * 32};
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
    host::PictureLimits limits;
  };
  const Case cases[] = {
      {"nothing", {}, "it is empty", {}},
      {"a text", Text("goal_messages \"Drink water!\"\n"), "it is not a PNG or JPEG picture", {}},
      {"a GIF", Text("GIF89a\x01\x00\x01\x00"), "it is not a PNG or JPEG picture", {}},
      {"a PNG cut in half",
       FirstHalf(Png(64, 64, 3, Solid(64, 64, {1, 2, 3}))),
       "the PNG picture is damaged or cut short",
       {}},
      {"a PNG of its signature alone",
       Prefix(Png(2, 2, 3, Solid(2, 2, {0, 0, 0})), 8),
       "the PNG picture is damaged or cut short",
       {}},
      {"a JPEG cut in half",
       FirstHalf(Jpeg(64, 64, 3, Solid(64, 64, {1, 2, 3}))),
       "the JPEG picture is cut short",
       {}},
      {"a PNG declaring 100000x100000",
       PngDeclaring(100000, 100000),
       "it is 100000x100000 pixels, and a picture may be at most 16384 pixels a side and 67108864 "
       "pixels in all",
       {}},
      // A JPEG's header holds at most 65535 a side; libjpeg stops at 65500.
      {"a JPEG declaring 65535x65535", JpegDeclaring(65535, 65535), "it is 65535x65535 pixels", {}},
      {"a JPEG declaring 20000x20000", JpegDeclaring(20000, 20000), "it is 20000x20000 pixels", {}},
      {"a JPEG declaring 16384x8192, over the pixels",
       JpegDeclaring(16384, 8192),
       "it is 16384x8192 pixels",
       {}},
      {"a PNG over a side", Png(65, 1, 3, Solid(65, 1, {0, 0, 0})), "it is 65x1 pixels", small},
      {"a PNG over the pixels", Png(64, 33, 3, Solid(64, 33, {0, 0, 0})), "it is 64x33 pixels",
       small},
      {"a JPEG over a side", Jpeg(1, 65, 3, Solid(1, 65, {0, 0, 0})), "it is 1x65 pixels", small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const host::Picture picture = Decode(c.file, why, c.limits);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(picture.width, 0);
    EXPECT_TRUE(picture.rgb.empty());
  }
  // At the limits exactly, it is read.
  std::string why;
  EXPECT_EQ(Decode(Png(64, 32, 3, Solid(64, 32, {0, 0, 0})), why, small).width, 64);
}

class PictureFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(PictureFileOnDisk, ReadsRegularFilesAlone) {
  const std::filesystem::path pipe = folder_ / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* reason;  // empty: read
  };
  const Case cases[] = {
      {"a PNG", Write("shot.png", Png(4, 2, 3, Solid(4, 2, {9, 8, 7}))), ""},
      {"a JPEG", Write("shot.jpg", Jpeg(4, 2, 3, Solid(4, 2, {9, 8, 7}))), ""},
      // Named for what it is not: the content decides.
      {"a JPEG named .png", Write("really-a-jpeg.png", Jpeg(4, 2, 3, Solid(4, 2, {9, 8, 7}))), ""},
      {"a text named .png", Write("notes.png", Text("Drink some water!\n")),
       "it is not a PNG or JPEG picture"},
      {"an empty file", Write("empty.png", {}), "it is empty"},
      {"a truncated PNG", Write("cut.png", FirstHalf(Png(64, 64, 3, Solid(64, 64, {1, 2, 3})))),
       "the PNG picture is damaged or cut short"},
      {"a truncated JPEG", Write("cut.jpg", FirstHalf(Jpeg(64, 64, 3, Solid(64, 64, {1, 2, 3})))),
       "the JPEG picture is cut short"},
      {"a JPEG declaring 65535x65535", Write("huge.jpg", JpegDeclaring(65535, 65535)),
       "it is 65535x65535 pixels"},
      {"a missing file", folder_ / "none.png", "no such file"},
      {"a folder", folder_, "it is a folder, and only a regular file is read"},
      // Without waiting for a writer that never comes.
      {"a named pipe", pipe, "it is a named pipe, and only a regular file is read"},
      {"a device", "/dev/zero", "it is a character device, and only a regular file is read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Picture picture;
    std::string why;
    const bool read = host::ReadPictureFile(c.file, picture, why);
    if (*c.reason == '\0') {
      EXPECT_TRUE(read) << why;
      EXPECT_EQ(picture.width, 4);
      EXPECT_EQ(picture.rgb.size(), 4u * 2u * 3u);
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

// Root reads every file, and the test command runs as root in containers:
// the read is made in a child that is an unprivileged user (nobody) when
// the test runs as root, so the refusal is checked either way and this
// process keeps its own user for the other tests.
TEST_F(PictureFileOnDisk, RefusesAFileItMayNotRead) {
  const std::filesystem::path file = Write("private.png", Png(2, 2, 3, Solid(2, 2, {0, 0, 0})));
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  int reply[2];
  ASSERT_EQ(::pipe(reply), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reply[0]);
    const auto answer = [&](int status, const std::string& why) {
      if (::write(reply[1], why.data(), why.size()) < 0) status = 5;
      ::_exit(status);
    };
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      answer(3, "cannot become an unprivileged user");
    }
    // The folder is reachable: a refusal is the file's own.
    if (::access(file.parent_path().c_str(), X_OK) != 0) answer(4, "cannot reach the folder");
    host::Picture picture;
    std::string why;
    const bool read = host::ReadPictureFile(file, picture, why);
    answer(read ? 1 : 0, why);
  }
  ::close(reply[1]);
  std::string why;
  char buffer[256];
  for (ssize_t got; (got = ::read(reply[0], buffer, sizeof buffer)) > 0;) {
    why.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reply[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was read; " << why;
  EXPECT_EQ(why, "Permission denied");
}

TEST(CoverFit, ScalesToCoverAndCropsTheMiddle) {
  struct Case {
    int pictureWidth, pictureHeight, screenWidth, screenHeight;
    double scale;
    int scaledWidth, scaledHeight, cropX, cropY;
  };
  const Case cases[] = {
      {1920, 1080, 1920, 1080, 1.0, 1920, 1080, 0, 0},
      {3840, 2160, 1920, 1080, 0.5, 1920, 1080, 0, 0},
      {7680, 4320, 2560, 1440, 1.0 / 3.0, 2560, 1440, 0, 0},
      {1280, 720, 1920, 1080, 1.5, 1920, 1080, 0, 0},
      // Wider than the screen: cut at both sides; taller: top and bottom.
      {2560, 1080, 1920, 1080, 1.0, 2560, 1080, 320, 0},
      {1000, 1000, 1920, 1080, 1.92, 1920, 1920, 0, 420},
      {1920, 1200, 1920, 1080, 1.0, 1920, 1200, 0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) + " on " +
                 std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
    const host::CoverGeometry fit =
        host::CoverFit(c.pictureWidth, c.pictureHeight, c.screenWidth, c.screenHeight);
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_EQ(fit.scaledWidth, c.scaledWidth);
    EXPECT_EQ(fit.scaledHeight, c.scaledHeight);
    EXPECT_EQ(fit.cropX, c.cropX);
    EXPECT_EQ(fit.cropY, c.cropY);
  }
}

host::Picture Pixels(int width, int height, Bytes rgb) {
  host::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb = std::move(rgb);
  return picture;
}

// Red channel of each pixel of the first row.
std::vector<int> FirstRowReds(const host::Image& image) {
  std::vector<int> reds;
  for (int x = 0; x < image.width; ++x)
    reds.push_back(image.rgba[static_cast<std::size_t>(x) * 4u]);
  return reds;
}

TEST(CoverFit, DrawsThePictureSmoothly) {
  struct Case {
    const char* name;
    host::Picture picture;
    int screenWidth, screenHeight;
    std::vector<int> firstRow;
    int tolerance;
  };
  // One pixel black, one white, one black, ... in both directions.
  Bytes checks;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t value = (x + y) % 2 ? 255 : 0;
      checks.insert(checks.end(), {value, value, value});
    }
  }
  const Case cases[] = {
      {"the same size: copied", Pixels(2, 1, {10, 0, 0, 20, 0, 0}), 2, 1, {10, 20}, 0},
      // Pixel centres at -0.25, 0.25, 0.75 and 1.25 of the picture's.
      {"twice the size: bilinear", Pixels(2, 1, {0, 0, 0, 255, 0, 0}), 4, 2, {0, 64, 191, 255}, 1},
      // Only the middle two columns show, whole.
      {"wider: the middle", Pixels(4, 1, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}), 2, 1, {2, 3}, 0},
      // A quarter the size: each screen pixel averages its 4x4 and more, so
      // nothing of the one-pixel pattern survives as black or white (a
      // nearest pixel would give 0 or 255).
      {"a quarter the size: averaged", Pixels(8, 8, checks), 2, 2, {128, 128}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::Image image = host::CoverScreen(c.picture, c.screenWidth, c.screenHeight);
    ASSERT_EQ(image.width, c.screenWidth);
    ASSERT_EQ(image.height, c.screenHeight);
    ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(c.screenWidth) * c.screenHeight * 4u);
    const std::vector<int> reds = FirstRowReds(image);
    ASSERT_EQ(reds.size(), c.firstRow.size());
    for (std::size_t i = 0; i < reds.size(); ++i)
      EXPECT_NEAR(reds[i], c.firstRow[i], c.tolerance) << i;
    // Opaque everywhere.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255);
  }
}

}  // namespace
