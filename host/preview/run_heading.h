#pragma once

#include <string>

namespace host {
class SimulatedHost;
}

namespace sim {

// The first lines of a run's timeline, the same from both front ends: what
// plays and on which screen ("WHAT: 1920x1080, 60 frames per second"), then
// which font the overlay is measured and drawn in. Each ends with a LF.
std::string RunHeading(const std::string& what, host::SimulatedHost& host);

// "overlay font: Ubuntu-Bold.ttf, the game's own", or what stands in for it
// on this machine.
std::string OverlayFontNote(host::SimulatedHost& host);

}  // namespace sim
