#pragma once

#include <istream>
#include <string>
#include <vector>

#include "game_state.h"
#include "sdk/value_types.h"

namespace sim {

enum class StepKind { Console, Wait, Event, State, Screen, Shot, Restart };
enum class StateKey { Mode, Replay, Spectator, Controller, Pri, Playlist, Notifications };

// One line of a scenario that does something. Only the fields of its kind
// are meaningful.
struct Step {
  StepKind kind = StepKind::Console;
  int line = 0;
  std::string source;  // the step as written, without its comment
  // Console: the line typed; Event: the full game function name; Shot: the
  // file name inside the output folder.
  std::string text;
  double seconds = 0.0;  // Wait
  StateKey key = StateKey::Mode;
  host::Mode mode = host::Mode::Menu;
  int number = 0;           // State: a 0/1 flag or the playlist number
  bool noPlaylist = false;  // State playlist none
  Vector2 size;             // Screen
};

struct Scenario {
  std::vector<Step> steps;
  // The first step is "> plugin load": the run starts without the plugin.
  bool LoadsPluginItself() const;
  bool TakesShots() const;
};

struct ScenarioError {
  int line = 0;
  std::string reason;
};

// Longest single wait: a typo such as "wait 100000" would otherwise render
// frames for hours.
constexpr double kMaxWaitSeconds = 3600.0;
// The largest frame the offscreen rasteriser draws.
constexpr int kMaxScreenSide = 16384;

// Reads a whole scenario. On the first bad line returns false with that
// line's number and the reason; nothing has been run by then.
bool ParseScenario(std::istream& input, Scenario& scenario, ScenarioError& error);

}  // namespace sim
