#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/drawing/offscreen_rasterizer.h"
#include "host/drawing/picture_file.h"
#include "sdk/value_types.h"

namespace sim {

// A picture of the player's game (a screenshot) that pictures are drawn over
// and that on-screen text's contrast is measured against, where the host
// otherwise draws a flat dark blue. Decoded once, when it is read; scaled
// once for each screen size it is shown on in turn.
class Backdrop {
 public:
  // Reads and decodes `file` now. `name` is how the run speaks of it (the
  // path as the player wrote it). Null with the reason, naming the file,
  // for anything but a PNG or JPEG within the limits, or in a build that
  // takes no pictures.
  static std::shared_ptr<Backdrop> Read(const std::filesystem::path& file, const std::string& name,
                                        std::string& error);
  // The shipped test card, found beside the program or where the build put
  // it; null with the reason when it is not there or does not read.
  static std::shared_ptr<Backdrop> TestCard(std::string& error);

  const std::string& Name() const { return name_; }
  bool IsTestCard() const { return testCard_; }
  int Width() const { return picture_.width; }
  int Height() const { return picture_.height; }
  // The picture as it was read, before any scaling.
  const host::Picture& Original() const { return picture_; }

  // The picture scaled to cover a screen of `screen`, made at the first ask
  // for that size and kept until another size is asked for.
  std::shared_ptr<const host::Image> For(Vector2 screen);
  // What is done to show it on `screen`, as the timeline says it: "a
  // 3840x2160 PNG, scaled by 0.5 to 1920x1080".
  std::string HowShown(Vector2 screen) const;

 private:
  std::string name_;
  bool testCard_ = false;
  host::Picture picture_;
  Vector2 scaledFor_{0, 0};
  std::shared_ptr<const host::Image> scaled_;
};

struct Scenario;

// The pictures a scenario's backdrop steps name, each read once, by the file
// as the step writes it; a relative one is found from `scenarioFolder`.
using StepBackdrops = std::map<std::string, std::shared_ptr<Backdrop>>;

// Reads them all before anything plays. False at the first that does not
// read, with its step's line and the reason. A build that takes no pictures
// reads none and answers true: its runs skip the steps, as they skip shots.
bool ReadStepBackdrops(const Scenario& scenario, const std::filesystem::path& scenarioFolder,
                       StepBackdrops& backdrops, int& failedLine, std::string& error);

}  // namespace sim
