#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "host/game/game_state.h"
#include "sdk/value_types.h"

namespace sim {

// The screen a run starts with, as the host's.
constexpr int kDefaultScreenWidth = 1920;
constexpr int kDefaultScreenHeight = 1080;

enum class StepKind {
  Console,
  Wait,
  Event,
  State,
  Screen,
  Shot,
  Restart,
  SettingsShot,
  SettingsSet,
  SettingsPage,
  Backdrop
};
enum class StateKey { Mode, Replay, Spectator, Controller, Pri, Playlist, Notifications };

// One line of a scenario that does something. Only the fields of its kind
// are meaningful.
struct Step {
  StepKind kind = StepKind::Console;
  int line = 0;
  std::string source;  // the step as written, without its comment
  // Console: the line typed; Event: the full game function name; Shot and
  // SettingsShot: the file name inside the output folder. SettingsSet: the
  // control's label. SettingsPage: the page's title. Backdrop: the picture
  // file as written, relative to the scenario's folder unless absolute.
  std::string text;
  double seconds = 0.0;  // Wait
  StateKey key = StateKey::Mode;
  host::Mode mode = host::Mode::Menu;
  int number = 0;           // State: a 0/1 flag or the playlist number
  bool noPlaylist = false;  // State playlist none
  Vector2 size;             // Screen
  // SettingsSet: the control's label is `text`; the value, if one is given.
  std::string value;
  bool hasValue = false;
};

struct Scenario {
  std::vector<Step> steps;
  // The screen size once every step has run, for pictures taken after it.
  Vector2 finalScreen{kDefaultScreenWidth, kDefaultScreenHeight};
  // The first step is "> plugin load": the run starts without the plugin.
  bool LoadsPluginItself() const;
  bool TakesShots() const;
  // The picture files of its backdrop steps, as written, each once.
  std::vector<std::string> BackdropFiles() const;
  // Every wait added up.
  double WaitSeconds() const;
};

struct ScenarioError {
  int line = 0;
  std::string reason;
};

// Longest single wait: a typo such as "wait 100000" would otherwise render
// frames for hours.
constexpr double kMaxWaitSeconds = 3600.0;
// The largest screen the host lays out.
constexpr int kMaxScreenSide = 16384;
// The largest picture a shot takes: no side over 8192 pixels and no more
// pixels than 4096x4096 (twice a 4K screen's). Time and memory grow with the
// pixels: a 16384x16384 picture took 50 seconds and 4 GB.
constexpr int kMaxPictureSide = 8192;
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;
// Whether a picture of a screen this size may be taken; if not, why.
bool PictureFits(Vector2 screen, std::string& reason);

// The most frames one run draws for its waits: an hour at the highest frame
// rate, some 30 seconds of the machine's time (a frame takes about 8 us),
// and over 16 hours of the game's at 60 frames per second. Without it, a
// scenario of waits at the single wait's limit could run for months.
constexpr long long kMaxRunFrames = 3600LL * 1000LL;
// Whether the scenario's waits at `framesPerSecond` stay within
// kMaxRunFrames; if not, why.
bool FramesFit(const Scenario& scenario, int framesPerSecond, std::string& reason);

// What a scenario may be: a file larger than this, or a line longer, is
// refused before anything plays (a scenario read from /dev/zero is one
// endless line).
constexpr std::size_t kMaxScenarioBytes = 8u << 20;
constexpr std::size_t kMaxLineBytes = 64u << 10;
// The limits a scenario is read with; tests take small ones.
struct ScenarioLimits {
  std::size_t fileBytes = kMaxScenarioBytes;
  std::size_t lineBytes = kMaxLineBytes;
};
// The longest file name most file systems take, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;

// Reads a whole scenario. On the first bad line returns false with that
// line's number and the reason; nothing has been run by then. A UTF-8 byte
// order mark before the first line is skipped.
// `startScreen` is the screen the run starts with, for the shots taken
// before a screen step.
bool ParseScenario(std::istream& input, Scenario& scenario, ScenarioError& error,
                   const ScenarioLimits& limits = {},
                   Vector2 startScreen = {kDefaultScreenWidth, kDefaultScreenHeight});

// "2560x1440" as a screen size, each side 1 to kMaxScreenSide, as a screen
// step takes it; false with the reason.
bool ParseScreenSize(const std::string& text, Vector2& size, std::string& reason);

}  // namespace sim
