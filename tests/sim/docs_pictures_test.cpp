// The documentation's pictures (docs/*.png) are what the simulated host draws now:
// each shipped scenario docs/pictures.txt names is played again, and its
// shot compared with the committed picture. scripts/make-docs-pictures.sh
// makes them afresh.

#include <gtest/gtest.h>
#include <imgui.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "screenshot.h"
#include "sim_harness.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

bool Load(const std::filesystem::path& png, Picture& picture) {
  int channels = 0;
  stbi_uc* pixels = stbi_load(png.string().c_str(), &picture.width, &picture.height, &channels, 4);
  if (!pixels) return false;
  picture.rgba.assign(pixels,
                      pixels + static_cast<std::size_t>(picture.width) * picture.height * 4);
  stbi_image_free(pixels);
  return true;
}

// Pixels whose channels differ by more than a rounding step: text moved or
// changed shows as hundreds of them, a filtering difference as none.
long DifferentPixels(const Picture& a, const Picture& b) {
  long different = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    for (std::size_t channel = 0; channel < 4; ++channel) {
      if (std::abs(a.rgba[i + channel] - b.rgba[i + channel]) > 2) {
        ++different;
        break;
      }
    }
  }
  return different;
}

TEST(DocsPictures, EachIsWhatTheHostDrawsNow) {
  if (!sim::ScreenshotComposer::Available()) {
    GTEST_SKIP() << sim::ScreenshotComposer::WhyUnavailable();
  }
  // The overlay is drawn in the game's font; a stand-in draws other pixels.
  if (!std::filesystem::exists(ModulePath().parent_path() / "data" / "fonts" / "Ubuntu-Bold.ttf")) {
    GTEST_SKIP() << "Ubuntu-Bold.ttf was not fetched (scripts/fetch-overlay-font.sh), and the "
                    "pictures are drawn in it";
  }
  // Dear ImGui 1.86 lays the settings page out a few pixels apart from 1.75:
  // the pictures are made, and checked, on the ci preset's 1.75.
  if (IMGUI_VERSION_NUM != 17500) {
    GTEST_SKIP() << "the pictures are made on Dear ImGui 1.75 (the ci preset's); this build has "
                 << IMGUI_VERSION;
  }
  // As scripts/make-docs-pictures.sh runs the program: llvmpipe's vector
  // width held, so any x86-64 machine rasterises alike.
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 1);
  const std::filesystem::path docs = ScenariosFolder().parent_path() / "docs";
  std::ifstream list(docs / "pictures.txt");
  ASSERT_TRUE(list) << docs / "pictures.txt";
  int checked = 0;
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line);
    std::string picture;
    std::string scenario;
    std::string shot;
    if (!(words >> picture >> scenario >> shot) || picture[0] == '#') continue;
    // A plain name is a shipped scenario; one with a folder is from the root.
    const std::filesystem::path file = scenario.find('/') == std::string::npos
                                           ? ScenariosFolder() / scenario
                                           : ScenariosFolder().parent_path() / scenario;
    SCOPED_TRACE("docs/" + picture + " from " + file.string());
    TemporaryFolder out;
    const PlayedScenario played = PlayScenarioFile(file, false, out.Path());
    ASSERT_TRUE(played.ok) << played.error;
    Picture drawn;
    Picture committed;
    ASSERT_TRUE(Load(out.Path() / shot, drawn)) << shot;
    ASSERT_TRUE(Load(docs / picture, committed)) << picture;
    ASSERT_EQ(drawn.width, committed.width);
    ASSERT_EQ(drawn.height, committed.height);
    if (DifferentPixels(drawn, committed) != 0) {
      // Kept for a look: the test's folder goes with it.
      const std::filesystem::path kept =
          std::filesystem::path(::testing::TempDir()) / ("docs-now-" + picture);
      std::error_code ignored;
      std::filesystem::copy_file(out.Path() / shot, kept,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
      ADD_FAILURE() << "docs/" << picture << " is not what the host draws now (" << kept << "), by "
                    << DifferentPixels(drawn, committed)
                    << " pixels: run scripts/make-docs-pictures.sh and commit it";
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

}  // namespace
