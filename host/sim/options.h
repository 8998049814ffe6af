#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/value_types.h"

namespace sim {

// What the command line asks for.
struct Options {
  // Empty for a preview of the player's settings alone, without a scenario.
  std::string scenarioPath;
  // Empty for none, "-" for standard output.
  std::string transcriptPath;
  bool frames = false;
  int framesPerSecond = 60;
  std::filesystem::path outputFolder = "out";
  // A config file to start from; empty to start from the defaults.
  std::filesystem::path configPath;
  bool preview = false;
  // A picture of the game to draw everything over; empty for none (the flat
  // blue, or the test card in --preview's pictures).
  std::filesystem::path backdropPath;
  // The screen the run starts with; a scenario's screen step changes it.
  Vector2 screen{1920, 1080};
  bool renderThread = false;
  bool help = false;
};

constexpr int kMaxFramesPerSecond = 1000;

// Reads the arguments after the program name: options first, then the
// scenario file, which --preview does without. False with the reason on a
// usage error.
bool ParseArguments(const std::vector<std::string>& arguments, Options& options,
                    std::string& error);

std::string Usage();

}  // namespace sim
