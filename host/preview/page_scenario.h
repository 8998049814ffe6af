// What a scenario may be on the preview page, where it comes from a
// stranger's address: the address's text decoded, and the steps the page
// plays checked against what a browser can draw. The page and the scenario
// fuzz target read an address with these, so one reader serves both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scenario.h"
#include "sdk/value_types.h"

namespace sim {

// Browsers keep an address to a few megabytes at most; a scenario larger
// than this decoded is refused before a byte of it is decoded.
constexpr std::size_t kMaxAddressScenarioBytes = 1u << 20;

// The text after "#scenario=": base64url without padding (RFC 4648,
// section 5). False with what is wrong, and `scenario` empty.
bool DecodeScenarioAddress(std::string_view encoded, std::string& scenario, std::string& reason);

// The most pixels a page's screen has: an 8K screen's. A picture of the
// screen, and the backdrop scaled to it, are this size at most.
constexpr long long kMaxPageScreenPixels = 7680LL * 4320LL;

// Whether the page can draw a screen of `screen` when the browser's GL
// holds textures and renderbuffers of `largestSide` pixels a side at most;
// if not, why.
bool PageScreenFits(Vector2 screen, int largestSide, std::string& reason);

// Whether the page may play `scenario`, starting on `startScreen`: every
// screen it takes fits (PageScreenFits), and it has no backdrop step, as an
// address brings no files. False with the first line that may not be played
// and why.
bool PagePlays(const Scenario& scenario, Vector2 startScreen, int largestSide,
               ScenarioError& error);

}  // namespace sim
