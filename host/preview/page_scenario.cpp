#include "page_scenario.h"

#include <cstdint>

namespace sim {
namespace {

// The value of a base64url character, or -1.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

std::string Size(Vector2 screen) {
  return std::to_string(screen.X) + "x" + std::to_string(screen.Y);
}

}  // namespace

bool DecodeScenarioAddress(std::string_view encoded, std::string& scenario, std::string& reason) {
  scenario.clear();
  for (const char c : encoded) {
    if (Sextet(c) < 0) {
      reason =
          "it is not base64url: only A-Z, a-z, 0-9, \"-\" and \"_\" may follow \"#scenario=\", "
          "without \"=\" padding";
      return false;
    }
  }
  if (encoded.size() % 4 == 1) {
    reason = "it is not base64url: its length cannot be that of any text";
    return false;
  }
  // Three bytes for every four characters, and one or two for the rest.
  const std::size_t bytes =
      encoded.size() / 4 * 3 + (encoded.size() % 4 == 0 ? 0 : encoded.size() % 4 - 1);
  if (bytes > kMaxAddressScenarioBytes) {
    reason = "it is " + std::to_string(bytes) +
             " bytes decoded, and the page takes at most 1 MiB (" +
             std::to_string(kMaxAddressScenarioBytes) + " bytes)";
    return false;
  }
  scenario.reserve(bytes);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : encoded) {
    bits = (bits << 6) | static_cast<std::uint32_t>(Sextet(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      scenario.push_back(static_cast<char>((bits >> held) & 0xffu));
    }
  }
  // Bits left over at the end are padding, as browsers decode them.
  return true;
}

bool PageScreenFits(Vector2 screen, int largestSide, std::string& reason) {
  const long long pixels = static_cast<long long>(screen.X) * screen.Y;
  if (screen.X >= 1 && screen.Y >= 1 && screen.X <= largestSide && screen.Y <= largestSide &&
      pixels <= kMaxPageScreenPixels) {
    return true;
  }
  reason = "a " + Size(screen) + " screen is larger than the page draws: at most " +
           std::to_string(largestSide) + " pixels a side in this browser, and " +
           std::to_string(kMaxPageScreenPixels) + " pixels (7680x4320) in all";
  return false;
}

bool PagePlays(const Scenario& scenario, Vector2 startScreen, int largestSide,
               ScenarioError& error) {
  error = ScenarioError{};
  if (!PageScreenFits(startScreen, largestSide, error.reason)) return false;
  for (const Step& step : scenario.steps) {
    error.line = step.line;
    if (step.kind == StepKind::Screen && !PageScreenFits(step.size, largestSide, error.reason)) {
      return false;
    }
    if (step.kind == StepKind::Backdrop) {
      error.reason =
          "the page plays no backdrop step, as an address brings no files: open your screenshot "
          "under \"Your game\" instead";
      return false;
    }
  }
  error = ScenarioError{};
  return true;
}

}  // namespace sim
