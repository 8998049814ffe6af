// Drives the real module through the simulated host with any sequence of
// host actions (see action_script.h) and holds it to the properties of
// MessageOracle after every action and every frame. Crashes, sanitizer
// reports and failed properties all count as findings.

#include "host_actions_fuzzer.h"

#include <dlfcn.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action_script.h"
#include "fuzz_check.h"
#include "host/simulated_host.h"
#include "message_oracle.h"

namespace {

const char* const kEventNames[][2] = {
    {"goal", "Function TAGame.Ball_TA.Explode"},
    {"replay-begin", "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState"},
    {"replay-end", "Function GameEvent_Soccar_TA.ReplayPlayback.EndState"},
    {"countdown", "Function GameEvent_Soccar_TA.Countdown.BeginState"},
    {"match-ended", "Function TAGame.GameEvent_Soccar_TA.EventMatchEnded"},
    {"leave-match", "Function TAGame.GFxShell_TA.LeaveMatch"},
};

// Frames and huge texts are what make an input slow; past these budgets an
// input goes on without them. A frame costs what it draws: the same long
// message drawn frame after frame reaches nothing new after the first few,
// so the frames stop once the text drawn in them adds up to the budget.
constexpr int kMaxFramesPerInput = 120;
constexpr std::size_t kMaxDrawnBytesPerInput = 8 * (std::size_t{1} << 20);
constexpr std::size_t kMaxRepeatedBytesPerInput = 3 * (std::size_t{1} << 20);
constexpr int kStartFrameRate = 10;
constexpr Vector2 kStartScreen{1920, 1080};

std::string EventName(const std::string& word) {
  for (const auto& entry : kEventNames) {
    if (word == entry[0]) return entry[1];
  }
  return word;
}

// Builds "NAME " and TEXT repeated up to `bytes` into `line`, doubling what
// is there instead of appending the pattern a byte at a time. `line` lives
// from input to input: its capacity is kept, so a mebibyte-long value costs
// no fresh allocation, and no page faults, after the first.
void BuildRepeatLine(std::string& line, const std::string& name, const std::string& pattern,
                     std::size_t bytes) {
  line.assign(name);
  line += ' ';
  if (pattern.empty() || bytes == 0) return;
  const std::size_t start = line.size();
  line.reserve(start + bytes);
  line.append(pattern, 0, std::min(pattern.size(), bytes));
  while (line.size() - start < bytes) {
    const std::size_t have = line.size() - start;
    line.append(line, start, std::min(have, bytes - have));
  }
}

bool guiOnItsOwnThread = false;

// What a frame showed, in short: the canvas's strings, the overlay window's
// text and place, and how much the GUI side drew.
class FrameSummary {
 public:
  explicit FrameSummary(host::SimulatedHost& host) {
    for (const host::CanvasString& drawn : host.ScreenCanvas().Strings()) {
      Add(drawn.text);
      Add(drawn.position.X, drawn.position.Y, drawn.color.R, drawn.color.G, drawn.color.B,
          drawn.color.A, drawn.xScale, drawn.yScale, drawn.size.X, drawn.size.Y);
      Add(drawn.dropShadow ? 1.0f : 0.0f);
    }
    const host::OverlayFrame& overlay = host.LastOverlay();
    Add(overlay.text);
    Add(overlay.drawn ? 1.0f : 0.0f, overlay.visible ? 1.0f : 0.0f, overlay.hidden ? 1.0f : 0.0f,
        overlay.offScreen ? 1.0f : 0.0f, overlay.minX, overlay.minY, overlay.maxX, overlay.maxY,
        overlay.windowX, overlay.windowY, overlay.boxX, overlay.boxY, overlay.boxWidth,
        overlay.boxHeight, overlay.clipMaxX, overlay.clipMaxY);
    // Dear ImGui's side is read where it is drawn.
    host.OnGuiSide([this, &host] {
      if (const ImDrawData* drawn = host.LastDrawData()) {
        Add(static_cast<float>(drawn->CmdListsCount), static_cast<float>(drawn->TotalVtxCount),
            static_cast<float>(drawn->TotalIdxCount));
      }
    });
  }
  bool operator==(const FrameSummary& other) const { return hash_ == other.hash_; }

 private:
  void Mix(std::size_t value) {
    hash_ ^= value + 0x9e3779b97f4a7c15ULL + (hash_ << 6) + (hash_ >> 2);
  }
  void Add(const std::string& text) { Mix(std::hash<std::string_view>{}(text)); }
  template <typename... Numbers>
  void Add(Numbers... numbers) {
    (Mix(std::hash<float>{}(numbers)), ...);
  }
  std::size_t hash_ = 0;
};

bool IsControl(host::SettingsKind kind) {
  switch (kind) {
    case host::SettingsKind::SameLine:
    case host::SettingsKind::Separator:
    case host::SettingsKind::Text:
    case host::SettingsKind::GreyedBegin:
    case host::SettingsKind::GreyedEnd:
      return false;
    default:
      return true;
  }
}

// Where the hosts keep their config file: a folder of this process's own,
// so campaigns side by side never share one, removed when the process ends.
struct ConfigFolderOfThisProcess {
  ConfigFolderOfThisProcess()
      : path(std::filesystem::temp_directory_path() /
             ("tallowmere-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ConfigFolderOfThisProcess() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

std::filesystem::path ConfigFolder() {
  static const ConfigFolderOfThisProcess folder;
  return folder.path;
}

host::HostOptions Options(const char* configName) {
  host::HostOptions options;
  options.modulePath = TALLOWMERE_MODULE_PATH;
  options.framesPerSecond = kStartFrameRate;
  options.screen = kStartScreen;
  options.configFile = ConfigFolder() / configName;
  options.renderThread = guiOnItsOwnThread;
  // Nothing reads the host's call log here; every call is still held to
  // the thread contract.
  options.keepCallLog = false;
  return options;
}

// A host and its oracle, alive for the whole process: the oracle keeps its
// split of the message lists from input to input.
struct SharedHost {
  explicit SharedHost(const char* configName) : host(Options(configName)), oracle(host) {}
  host::SimulatedHost host;
  fuzz::MessageOracle oracle;
};

std::unique_ptr<SharedHost> MakeHost(bool fontsNeverLoad) {
  auto shared = std::make_unique<SharedHost>(fontsNeverLoad ? "without-font.cfg" : "with-font.cfg");
  host::SimulatedHost& host = shared->host;
  if (fontsNeverLoad) {
    host.OnGuiSide([&host] { host.Interface().HoldFontRequests(true); });
  } else {
    host.OnGuiSide([&host] {
      host.Interface().LoadFont("Ubuntu-Bold-72", "Ubuntu-Bold.ttf", 72, nullptr, nullptr);
    });
    host.RenderFrame();
  }
  return shared;
}

// Building a host's font atlas costs far more than a whole input, so two
// hosts live for the whole process and every input starts on one of them
// from the same state: either the overlay font is in the atlas from the
// start, or it never arrives.
//
// With the GUI on its own thread only one host lives at a time: Dear ImGui's
// current context is one global of the process, and two render threads
// drawing free frames would each switch it under the other.
SharedHost& Shared(bool fontsNeverLoad) {
  static std::unique_ptr<SharedHost> hosts[2];
  std::unique_ptr<SharedHost>& wanted = hosts[fontsNeverLoad ? 1 : 0];
  if (!wanted) {
    if (guiOnItsOwnThread) hosts[fontsNeverLoad ? 0 : 1].reset();
    wanted = MakeHost(fontsNeverLoad);
  }
  return *wanted;
}

// One input's run on a shared host: puts the host back to its starting state,
// loads the plugin, and unloads it again at the end.
class Run {
 public:
  explicit Run(SharedHost& shared) : host_(shared.host), oracle_(shared.oracle) {
    oracle_.BeginInput();
    host_.Time().OnFrame([this] { OnFrame(); });
    host_.SetFrameRate(kStartFrameRate);
    host_.SetScreen(kStartScreen);
    host::GameState& game = host_.Game();
    game.mode = host::Mode::Menu;
    game.watchingReplay = false;
    game.hasController = true;
    game.hasPri = true;
    game.spectator = false;
    game.playlist = 0;
    if (host::ConsoleVariable* notifications =
            host_.Cvars().Find(host::SimulatedHost::kNotificationsCvar)) {
      notifications->Set("1");
    }
    host_.Settings().SetOpen(false);
    host_.Log().Clear();
    std::string error;
    const bool loaded = host_.Load(error);
    if (!loaded) std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    FUZZ_CHECK(loaded);
    oracle_.AfterAction(true);
  }

  ~Run() {
    host_.Unload();
    host_.CloseModule();
    host_.Time().OnFrame([] {});
    host_.Log().Clear();
    // What stays behind in the host from one input to the next is what
    // libFuzzer takes for a possible leak, and it runs the input again and
    // then checks the whole heap: the warnings, and what the last frame
    // showed (an empty frame, without the plugin, lets that go).
    host_.ClearWarnings();
    host_.Settings().SetOpen(false);
    host_.RenderFrame();
  }

  void Do(const fuzz::Action& action) {
    // Only this action's calls matter; frames clear the log as they go.
    host_.Log().Clear();
    // Anything but time passing may change what the next frame shows.
    if (action.op != fuzz::Op::Advance) changedSinceFrame_ = true;
    bool mayHaveSet = false;
    switch (action.op) {
      case fuzz::Op::Set:
        host_.Execute(action.name + " " + action.text);
        mayHaveSet = true;
        break;
      case fuzz::Op::Repeat: {
        const auto bytes = static_cast<std::size_t>(action.number);
        if (repeatedBytes_ + bytes > kMaxRepeatedBytesPerInput) break;
        repeatedBytes_ += bytes;
        static std::string line;
        BuildRepeatLine(line, action.name, action.text, bytes);
        host_.Execute(line);
        mayHaveSet = true;
        break;
      }
      case fuzz::Op::Line:
        host_.Execute(action.text);
        mayHaveSet = true;
        break;
      case fuzz::Op::Event: {
        const std::string name = EventName(action.name);
        oracle_.BeforeEvent();
        host_.FireEvent(name);
        oracle_.AfterEvent(name);
        break;
      }
      case fuzz::Op::Mode:
        if (auto mode = host::ParseMode(action.name)) host_.Game().mode = *mode;
        break;
      case fuzz::Op::WatchingReplay:
        host_.Game().watchingReplay = action.number != 0.0;
        break;
      case fuzz::Op::Spectator:
        host_.Game().spectator = action.number != 0.0;
        break;
      case fuzz::Op::Controller:
        host_.Game().hasController = action.number != 0.0;
        break;
      case fuzz::Op::Pri:
        host_.Game().hasPri = action.number != 0.0;
        break;
      case fuzz::Op::Playlist:
        host_.Game().playlist =
            action.hasNumber ? std::optional<int>(static_cast<int>(action.number)) : std::nullopt;
        break;
      case fuzz::Op::Advance:
        host_.Advance(action.number);
        break;
      case fuzz::Op::FrameRate:
        if (MayDrawFrames()) host_.SetFrameRate(static_cast<int>(action.number));
        break;
      case fuzz::Op::Screen:
        host_.SetScreen({action.width, action.height});
        break;
      case fuzz::Op::Frame:
        host_.SetScreen({action.width, action.height});
        if (MayDrawFrames()) OnFrame();
        break;
      case fuzz::Op::Load: {
        std::string error;
        if (!host_.IsLoaded()) FUZZ_CHECK(host_.Load(error));
        mayHaveSet = true;
        break;
      }
      case fuzz::Op::Unload:
        host_.Unload();
        break;
      case fuzz::Op::UnloadKeepingTimers:
        host_.UnloadKeepingTimers();
        break;
      case fuzz::Op::CloseModule:
        host_.CloseModule();
        break;
      case fuzz::Op::FontsNeverLoad:
        break;
      case fuzz::Op::WindowQueries:
        oracle_.QueryWindow();
        break;
      case fuzz::Op::Page: {
        // A control that cannot be operated (no such label, greyed out, a
        // value it cannot take) is the player's mistake: nothing changes.
        std::string label = action.name;
        std::string value = action.text;
        if (action.control >= 0) NameControl(action.control, label, value);
        std::string error;
        host_.OperateSettings(label, action.hasNumber, value, error);
        mayHaveSet = true;
        break;
      }
      case fuzz::Op::SettingsWindow:
        host_.Settings().SetOpen(action.number != 0.0);
        break;
      case fuzz::Op::Restart:
        Restart();
        mayHaveSet = true;
        break;
      case fuzz::Op::Config:
        StartWithConfig(action.text);
        mayHaveSet = true;
        break;
    }
    oracle_.AfterAction(mayHaveSet);
    CheckThreadContract();
  }

 private:
  // The config file the host writes must run without a warning at the next
  // start and give every saved variable back byte for byte: a setting lost
  // or changed by quitting the game is a fault, wherever it lies.
  void Restart() {
    const bool wasLoaded = host_.IsLoaded();
    static std::vector<std::string> saved;
    SavedVariables(saved);
    host::ConfigRun run;
    std::string error;
    const bool restarted = host_.Restart(run, error);
    if (!restarted) std::fprintf(stderr, "restart failed: %s\n", error.c_str());
    for (const std::string& warning : run.Warnings()) {
      std::fprintf(stderr, "restart: %s\n", warning.c_str());
    }
    FUZZ_CHECK(restarted);
    FUZZ_CHECK(run.Warnings().empty());
    FUZZ_CHECK(host_.IsLoaded());
    oracle_.AdoptStartedPlugin();
    // Without the plugin its variables were not in the file.
    if (wasLoaded) {
      static std::vector<std::string> restored;
      SavedVariables(restored);
      FUZZ_CHECK(restored == saved);
    }
  }

  // The name and text of every variable the config file saves, in the file's
  // order: the same as comparing the files' texts, without quoting values of
  // a mebibyte twice. The buffers are kept from input to input.
  void SavedVariables(std::vector<std::string>& into) {
    std::size_t used = 0;
    for (const host::ConsoleVariable* variable : host_.Cvars().Variables()) {
      if (!variable->registration().flagB) continue;
      if (into.size() < used + 2) into.resize(used + 2);
      into[used++].assign(variable->registration().name);
      into[used++].assign(variable->text());
    }
    into.resize(used);
  }

  // page #N: the label of the Nth control on the pages the host read, counted
  // round, so the fuzzer reaches every control whatever the page calls it;
  // a combo's value #K becomes the label of its Kth entry.
  void NameControl(int index, std::string& label, std::string& value) {
    std::vector<const host::SettingsItem*> controls;
    const std::vector<host::SettingsPage> pages = host_.Settings().Pages();
    for (const host::SettingsPage& page : pages) {
      for (const host::SettingsItem& item : page.items) {
        if (!item.label.empty() && IsControl(item.kind)) controls.push_back(&item);
      }
    }
    if (controls.empty()) return;
    const host::SettingsItem& item = *controls[static_cast<std::size_t>(index) % controls.size()];
    label = item.label;
    if (item.kind == host::SettingsKind::Combo && !item.options.empty() && value.size() > 1 &&
        value[0] == '#') {
      const auto entry = static_cast<std::size_t>(std::strtoul(value.c_str() + 1, nullptr, 10));
      value = item.options[entry % item.options.size()].label;
    }
  }

  // The game starting with `text` as the player's config file.
  void StartWithConfig(const std::string& text) {
    const std::filesystem::path file = ConfigFolder() / "start.cfg";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      FUZZ_CHECK(out.flush());
    }
    host_.Unload();
    host::ConfigRun run;
    std::string error;
    // The file may unload the plugin again ("plugin unload" is a line like
    // any other), so only the start itself is checked.
    FUZZ_CHECK(host_.Start(file, run, error) || host_.IsLoaded());
    oracle_.AdoptStartedPlugin();
  }

  // A frame with nothing new to draw is not drawn: when nothing but time
  // has passed since the last frame (no action, no timer, no work waiting
  // for the game side) and that frame showed what the one before it did,
  // the plugin and Dear ImGui have settled, and the next frame shows the
  // same again. Text drawn frame after frame is what made inputs slow.
  void OnFrame() {
    const bool changed = changedSinceFrame_ || host_.Time().Fired() != timersAtLastFrame_;
    if (!changed && settled_) return;
    const std::uint64_t workBefore = host_.GameSideWorkRun();
    host_.RenderFrame();
    FrameSummary summary(host_);
    settled_ = !changed && lastFrame_ && summary == *lastFrame_;
    lastFrame_.emplace(summary);
    // Work the frame ran after drawing shows in the next one.
    changedSinceFrame_ = host_.GameSideWorkRun() != workBefore;
    timersAtLastFrame_ = host_.Time().Fired();
    OnFrameDrawn();
  }

  // Every call the plugin made was on a thread the host allows for it: with
  // the GUI on its own thread, page controls run the change callbacks on
  // the render thread, and the plugin must hand its work to the game thread.
  void CheckThreadContract() {
    const std::vector<std::string> errors = host_.TakeNewContractErrors();
    for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
    FUZZ_CHECK(errors.empty());
  }

  void OnFrameDrawn() {
    oracle_.AfterFrame();
    CheckThreadContract();
    host_.Log().Clear();
    ++frames_;
    for (const host::CanvasString& drawn : host_.ScreenCanvas().Strings()) {
      drawnBytes_ += drawn.text.size();
    }
    drawnBytes_ += host_.LastOverlay().text.size();
    if (!MayDrawFrames()) host_.SetFrameRate(0);
  }

  bool MayDrawFrames() const {
    return frames_ < kMaxFramesPerInput && drawnBytes_ < kMaxDrawnBytesPerInput;
  }

  host::SimulatedHost& host_;
  fuzz::MessageOracle& oracle_;
  int frames_ = 0;
  bool changedSinceFrame_ = true;
  bool settled_ = false;
  std::uint64_t timersAtLastFrame_ = 0;
  std::optional<FrameSummary> lastFrame_;
  std::size_t drawnBytes_ = 0;
  std::size_t repeatedBytes_ = 0;
};

}  // namespace

// libFuzzer keeps pointers to the module's coverage counters, so the module
// must stay mapped when the host unloads it: one extra reference, never
// given back, turns every later dlclose into a mere count. Unload and load
// still destroy and create the plugin object and everything the host keeps
// for it; only the module's own statics live on. The full unload of the
// library is exercised by the tests.
void fuzz::DrawGuiOnItsOwnThread() {
  guiOnItsOwnThread = true;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!dlopen(TALLOWMERE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    std::fprintf(stderr, "cannot open %s: %s\n", TALLOWMERE_MODULE_PATH, dlerror());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<fuzz::Action> actions = fuzz::ParseScript(data, size);
  // "Random" picks come from the C library's generator; the same input must
  // pick the same messages every time it runs.
  std::srand(1);
  const bool fontsNeverLoad =
      std::any_of(actions.begin(), actions.end(),
                  [](const fuzz::Action& action) { return action.op == fuzz::Op::FontsNeverLoad; });
  Run run(Shared(fontsNeverLoad));
  for (const fuzz::Action& action : actions) run.Do(action);
  return 0;
}
