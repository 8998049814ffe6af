#include "backdrop.h"

#include <cstdio>
#include <system_error>

#if TALLOWMERE_HOST_PICTURES
#include "host/drawing/cover_fit.h"
#endif
#include "scenario.h"

namespace sim {

#if TALLOWMERE_HOST_PICTURES

namespace {

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// "0.5", "1.92", "0.333": three figures say a scale well enough.
std::string Scale(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", scale);
  return text;
}

// The program's own folder: the build puts the test card beside it.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace

std::shared_ptr<Backdrop> Backdrop::Read(const std::filesystem::path& file, const std::string& name,
                                         std::string& error) {
  auto backdrop = std::make_shared<Backdrop>();
  backdrop->name_ = name;
  std::string why;
  if (!host::ReadPictureFile(file, backdrop->picture_, why)) {
    // The whole name, as the player wrote it: a file is found by all of it.
    error = "cannot use '" + name + "' as the backdrop: " + why;
    return nullptr;
  }
  return backdrop;
}

std::shared_ptr<Backdrop> Backdrop::TestCard(std::string& error) {
  const char* const name = "backdrop-test-card.png";
  std::filesystem::path file = ProgramFolder() / name;
  std::error_code code;
  if (!std::filesystem::is_regular_file(file, code)) file = TALLOWMERE_TEST_CARD_PATH;
  std::shared_ptr<Backdrop> card = Read(file, file.string(), error);
  if (!card) return nullptr;
  card->name_ = "the test card";
  card->testCard_ = true;
  return card;
}

std::shared_ptr<const host::Image> Backdrop::For(Vector2 screen) {
  if (!scaled_ || scaledFor_.X != screen.X || scaledFor_.Y != screen.Y) {
    scaled_ = std::make_shared<const host::Image>(host::CoverScreen(picture_, screen.X, screen.Y));
    scaledFor_ = screen;
  }
  return scaled_;
}

std::string Backdrop::HowShown(Vector2 screen) const {
  const host::CoverGeometry fit =
      host::CoverFit(picture_.width, picture_.height, screen.X, screen.Y);
  std::string how =
      std::string("a ") + Size(picture_.width, picture_.height) + " " + picture_.format;
  if (!fit.Scaled() && !fit.Cropped()) return how + ", the screen's size: shown as it is";
  if (fit.Scaled()) {
    how += ", scaled by " + Scale(fit.scale) + " to " + Size(fit.scaledWidth, fit.scaledHeight);
    if (!fit.Cropped()) return how;
    how += " to cover the " + Size(screen.X, screen.Y) + " screen";
  } else {
    how += ", larger than the " + Size(screen.X, screen.Y) + " screen";
  }
  if (fit.cropX > 0) {
    how += ", and cropped to its middle: " + std::to_string(fit.cropX) + " columns off the left, " +
           std::to_string(fit.scaledWidth - screen.X - fit.cropX) + " off the right";
  } else {
    how += ", and cropped to its middle: " + std::to_string(fit.cropY) + " rows off the top, " +
           std::to_string(fit.scaledHeight - screen.Y - fit.cropY) + " off the bottom";
  }
  return how;
}

#else

namespace {
const char* const kNoPictures =
    "this build of the host takes no pictures, and reads none (only the Linux build has "
    "OSMesa, libpng and libjpeg-turbo)";
}  // namespace

std::shared_ptr<Backdrop> Backdrop::Read(const std::filesystem::path&, const std::string& name,
                                         std::string& error) {
  error = "cannot use '" + name + "' as the backdrop: " + kNoPictures;
  return nullptr;
}

std::shared_ptr<Backdrop> Backdrop::TestCard(std::string& error) {
  error = std::string("cannot use the test card as the backdrop: ") + kNoPictures;
  return nullptr;
}

std::shared_ptr<const host::Image> Backdrop::For(Vector2) {
  return nullptr;
}

std::string Backdrop::HowShown(Vector2) const {
  return {};
}

#endif

bool ReadStepBackdrops(const Scenario& scenario, const std::filesystem::path& scenarioFolder,
                       StepBackdrops& backdrops, int& failedLine, std::string& error) {
  backdrops.clear();
  failedLine = 0;
#if TALLOWMERE_HOST_PICTURES
  for (const Step& step : scenario.steps) {
    if (step.kind != StepKind::Backdrop || backdrops.count(step.text) != 0) continue;
    std::shared_ptr<Backdrop> backdrop =
        Backdrop::Read(scenarioFolder / std::filesystem::path(step.text), step.text, error);
    if (!backdrop) {
      failedLine = step.line;
      return false;
    }
    backdrops[step.text] = std::move(backdrop);
  }
#else
  (void)scenario;
  (void)scenarioFolder;
  (void)error;
#endif
  return true;
}

}  // namespace sim
