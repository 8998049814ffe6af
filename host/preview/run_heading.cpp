#include "run_heading.h"

#include <filesystem>

#include "host/simulated_host.h"

namespace sim {

std::string OverlayFontNote(host::SimulatedHost& host) {
  const char* const gameFont = "Ubuntu-Bold.ttf";
  const std::filesystem::path found = host.Interface().FindFontFile(gameFont);
  if (found.filename() == gameFont)
    return std::string("overlay font: ") + gameFont + ", the game's own";
  if (found.empty()) {
    return std::string("overlay font: Dear ImGui's own, for want of ") + gameFont +
           " (scripts/fetch-overlay-font.sh) and a stand-in";
  }
  return "overlay font: " + found.filename().string() + ", standing in for " + gameFont +
         " (scripts/fetch-overlay-font.sh fetches it)";
}

std::string RunHeading(const std::string& what, host::SimulatedHost& host) {
  return what + ": " + std::to_string(host.Screen().X) + "x" + std::to_string(host.Screen().Y) +
         ", " + std::to_string(host.Time().FrameRate()) + " frames per second\n" +
         OverlayFontNote(host) + "\n";
}

}  // namespace sim
