#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/console/config_file.h"
#include "host/console/console.h"
#include "host/drawing/canvas.h"
#include "host/drawing/gui.h"
#include "host/game/game_state.h"
#include "host/module/plugin_module.h"
#include "host/module/plugin_services.h"
#include "host/settings/settings_window.h"
#include "host/threads/render_thread.h"
#include "host/threads/thread_contract.h"
#include "host/timeline/call_log.h"
#include "host/timeline/clock.h"
#include "host/timeline/recorder.h"
#include "sdk/pluginsdk.h"

struct ImDrawData;
struct ImDrawList;

namespace host {

struct HostOptions {
  std::filesystem::path modulePath;
  // Where plugins find their data; empty means "data" beside the module.
  std::filesystem::path dataFolder;
  // Where the GUI manager looks for font files; empty means the data
  // folder's "fonts".
  std::filesystem::path fontsFolder;
  // The host's config file (see config_file.h); empty means "cfg/config.cfg"
  // in the data folder.
  std::filesystem::path configFile;
  // How large a config file, and a line of it, the host reads.
  ConfigLimits configLimits;
  // Where plugins' settings pages (.set files) are; empty means
  // "plugins/settings" beside the module.
  std::filesystem::path settingsFolder;
  int framesPerSecond = 60;
  Vector2 screen{1920, 1080};
  // Draws the GUI side (the plugin's window, the host's own Dear ImGui
  // frame) on a render thread of its own, as the game does, while hooks,
  // timers, drawables and the console stay on the calling thread.
  bool renderThread = false;
  // Keeps every call the plugin makes in Log(). A host that never reads the
  // log (the fuzzer's) saves copying each call's arguments, a long text
  // drawn on every frame among them; the thread contract is checked either
  // way.
  bool keepCallLog = true;
};

// What the overlay window showed on the last frame.
struct OverlayFrame {
  bool drawn = false;  // the window was begun this frame
  bool visible = false;
  // Dear ImGui hides a new window on its first frame, while it measures it.
  bool hidden = false;
  // The window lies wholly outside the display.
  bool offScreen = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // what it drew, in pixels
  float windowX = 0, windowY = 0;
  // The box of the window's last item, its text, as Dear ImGui laid it out
  // (corner and size).
  float boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  std::string text;  // what its items wrote, from Dear ImGui's text log
  // The colour its text is drawn in, the host's style's (RGBA, 0..1).
  float textColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Where the window stops letting its content show. Dear ImGui keeps a window's
  // size within the display, so a text wider than the screen is cut here.
  float clipMaxX = 0, clipMaxY = 0;
};

// A host that behaves like the real one: it opens the plugin library through
// its export record, keeps a console, a virtual clock, game state, a canvas
// and a Dear ImGui interface, and records every call the plugin makes.
//
// Each frame has a game side (the drawables, on the canvas) and a GUI side
// (the host's Dear ImGui frame with the plugin's window in it). Without a
// render thread the GUI side follows the game side on the same thread. With
// one, the GUI side is drawn on the render thread: once in step with each
// game frame, which the game thread waits for and which alone is recorded
// and observed, and freely in between (see RenderThread).
class SimulatedHost {
 public:
  explicit SimulatedHost(HostOptions options);
  ~SimulatedHost();
  SimulatedHost(const SimulatedHost&) = delete;
  SimulatedHost& operator=(const SimulatedHost&) = delete;

  // Opens the library, creates the plugin and calls onLoad.
  bool Load(std::string& error);
  // onUnload, then drops everything the plugin registered, releases the
  // host's share, calls deleteMe and closes the library.
  void Unload();
  // The same, but leaves pending timers armed and the library open until
  // CloseModule: for proving that late timers find nothing to touch.
  void UnloadKeepingTimers();
  void CloseModule();
  bool IsLoaded() const { return plugin_ != nullptr; }

  // The game starting with the player's settings: loads the plugin, whose
  // onLoad registers its variables with their defaults, then runs `config`
  // as the host runs its config file. False when the plugin does not load or
  // the file cannot be read; `run` tells what each line did.
  bool Start(const std::filesystem::path& config, ConfigRun& run, std::string& error);
  // Runs a config file line by line as console input; each line that cannot
  // run is skipped with a warning.
  bool RunConfig(const std::filesystem::path& config, ConfigRun& run, std::string& error);
  // What "writeconfig" does: every variable whose registration asked for
  // saving, into the config file.
  bool WriteConfig(std::string& error);
  // The game quitting: the config file is written, then the plugin unloaded.
  // The plugin is unloaded even when the file cannot be written.
  bool Exit(std::string& error);
  // Quitting and starting the game again, from the config file just written.
  // Time, the game's state and the screen carry on. When the file cannot be
  // written the game stays quit; `error` says which step failed.
  bool Restart(ConfigRun& run, std::string& error);
  const std::filesystem::path& ConfigFile() const { return options_.configFile; }

  // The plugins settings window. Its pages are read from the settings folder
  // whenever the plugin loads and on "cl_settings_refreshplugins"; while it
  // is open, every frame draws it.
  SettingsWindow& Settings() { return settings_; }
  void RefreshSettings();
  // The values the window shows, copied from the console.
  ShownValues ShownSettingsValues() const;
  // The same into `values`, in place: a text goes into the room its entry
  // already has, which matters for a list a mebibyte long, frame after frame.
  void CopySettingsValues(ShownValues& values) const;
  // Operates a control as a player would (SettingsWindow::Operate), on the
  // GUI side where the window is drawn, and runs the change it makes.
  // Shows the settings page titled `label` (SettingsWindow::SelectPage).
  bool SelectSettingsPage(const std::string& label, std::string& error);
  bool OperateSettings(const std::string& label, bool hasValue, const std::string& value,
                       std::string& error);
  // Runs what the settings window has changed, in order. On one thread,
  // every line after the GUI frame, as typed console input. With a render
  // thread, a control sets its variable there, so the variable's change
  // callbacks run on the render thread as in the game; a button's command
  // goes to the command queue, which the game thread runs.
  void ApplySettingsChanges();

  // The host's own remarks as they happen: files written, and warnings
  // ("warning: " and the reason), which Warnings() also keeps.
  void OnRemark(std::function<void(const std::string&)> handler) {
    remarkHandler_ = std::move(handler);
  }
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // Forgets them: a host that lives for many runs (the fuzzer's) would
  // otherwise keep every warning it ever gave.
  void ClearWarnings() { warnings_.clear(); }

  void Advance(double seconds);
  // Draws one frame now, without moving time.
  void RenderFrame();
  // Runs `work` where the GUI side runs, while nothing else draws there: on
  // the render thread if there is one. Anything that reads the host's
  // Dear ImGui context (pictures) goes through here.
  void OnGuiSide(const std::function<void()>& work);
  // Gives the canvas font the glyphs `text` needs before it is measured or
  // drawn (Gui::AddCanvasGlyphsFor): the canvas, the game's toasts and its
  // chat box draw in it. On the game thread.
  void PrepareCanvasText(const std::string& text);
  RenderThread* GuiThread() { return renderThread_.get(); }
  void FireEvent(const std::string& eventName);
  // The last firing of a game event: when, and its place among all the
  // events fired since the plugin was loaded (from 1), which tells two in
  // one instant apart.
  struct FiredEvent {
    double time = 0.0;
    std::uint64_t order = 0;
  };
  // The game events fired since the plugin was last loaded, each with its
  // last firing: what the loaded plugin can have heard. Empty while no
  // plugin is loaded.
  const std::map<std::string, FiredEvent>& FiredSinceLoad() const { return firedSinceLoad_; }
  // When the plugin was last loaded, on the virtual clock.
  double LoadedAt() const { return loadedAt_; }
  Console::Outcome Execute(const std::string& line) { return console_.Execute(line); }
  // The host's own variable that switches its toasts on and off.
  static constexpr const char* kNotificationsCvar = "cl_notifications_enabled_beta";

  void SetScreen(Vector2 size) { screen_ = size; }
  Vector2 Screen() const { return screen_; }
  void SetFrameRate(int framesPerSecond) { clock_.SetFrameRate(framesPerSecond); }

  // Calls the plugin made on a thread the host's threading contract does not
  // allow for them (thread_contract.h), each as "NAME called on the render
  // thread": every one so far, or those not taken before.
  std::vector<std::string> ContractErrors() const { return contract_.Errors(); }
  std::vector<std::string> TakeNewContractErrors() { return contract_.TakeNewErrors(); }

  CallLog& Log() { return log_; }
  // How many pieces of work the game side has run between callbacks so
  // far: what the plugin handed over to the game thread, and the settings
  // window's commands.
  std::uint64_t GameSideWorkRun() const { return gameSideWorkRun_; }
  Clock& Time() { return clock_; }
  Console& Cvars() { return console_; }
  GameState& Game() { return game_; }
  Gui& Interface() { return gui_; }
  Canvas& ScreenCanvas() { return canvas_; }
  PluginServices* Services() { return services_.get(); }
  PluginModule* Module() { return module_.get(); }
  BakkesMod::Plugin::BakkesModPlugin* Plugin() { return plugin_.get(); }
  BakkesMod::Plugin::PluginWindow* Window() { return window_; }
  bool IsWindowOpen() const { return windowOpen_; }
  const std::string& WindowName() const { return windowName_; }
  // What the last frame showed, as drawn in step with the game.
  const OverlayFrame& LastOverlay() const { return overlay_; }
  ImDrawData* LastDrawData() const;
  // How many of the last frame's draw lists, from the first, are the game's
  // own picture (the canvas) rather than Dear ImGui's windows: the game's
  // interface (toasts, chat) goes between the two, under every window.
  int GameLayerLists() const { return gameLayerLists_; }
  std::uint64_t FrameCount() const { return frames_; }
  const std::filesystem::path& DataFolder() const { return options_.dataFolder; }
  const std::filesystem::path& ModulePath() const { return options_.modulePath; }
  const std::filesystem::path& SettingsFolder() const { return options_.settingsFolder; }

  // What the console's "plugin ARGUMENTS" asks of this host's one plugin:
  // `action` is "load", "unload" or "reload" when there is something to do;
  // else it is empty and `answer` is the console's reply (a misspelt command,
  // another plugin's name, a plugin loaded already or not loaded).
  struct PluginRequest {
    std::string action;
    std::string answer;
  };
  PluginRequest ReadPluginCommand(const std::string& arguments) const;

 private:
  // What one GUI frame draws: all it needs from the game side, handed over
  // whole so the GUI side never reads the game side's state.
  struct GuiFrameInput {
    float width = 0.0f;
    float height = 0.0f;
    float deltaSeconds = 0.0f;
    BakkesMod::Plugin::PluginWindow* window = nullptr;  // null while closed
    // A copy of the canvas's strings for a render thread; on one thread the
    // GUI side paints the canvas's own.
    std::vector<CanvasString> canvas;
    // The settings window, with the values copied on the game side.
    bool settingsOpen = false;
    ShownValues settingsValues;
  };
  // The in-step frame's draw lists, kept for pictures: free frames reuse the
  // context's own.
  struct KeptDrawData;

  void OnMenuCommand(bool open, const std::string& name);
  std::string OnPluginCommand(const std::string& arguments);
  std::string PluginName() const;
  void ReleasePlugin(bool keepPendingTimers);
  void DrawGameSide();
  void GameFrameForGui(GuiFrameInput& input) const;
  // One GUI frame. Only a frame in step with the game rebuilds the font
  // atlas (the game side measures canvas text with it) and says what it
  // showed; a free frame's calls into the host go unrecorded.
  void DrawGuiSide(const GuiFrameInput& input, bool inStep);
  void InspectOverlay(OverlayFrame& overlay);
  void DrawFreeFrame();
  void NoteSliderClamp(const std::string& label, const std::string& typed);
  // The GUI side's half of ApplySettingsChanges: sets the variables the
  // window changed, keeping its commands for the game side.
  void SetSettingsVariables();
  // The game thread's half: the window's commands, then the work the plugin
  // handed over with Execute.
  void RunGameSideQueues();
  void Remark(const std::string& remark);
  void Warn(const std::string& warning);

  HostOptions options_;
  CallLog log_;
  Clock clock_;
  ThreadContract contract_;
  Recorder record_;
  Console console_;
  GameState game_;
  Gui gui_;
  // The last few texts PrepareCanvasText gave every glyph they need (or all
  // that could be added): the plugin measures and draws one text frame after
  // frame, often going back to one it drew before, and the font only ever
  // gains glyphs, so such a text needs nothing more.
  std::array<std::string, 4> coveredCanvasTexts_;
  std::size_t nextCoveredCanvasText_ = 0;
  Canvas canvas_;
  Vector2 screen_;

  std::unique_ptr<PluginModule> module_;
  std::unique_ptr<PluginServices> services_;
  std::shared_ptr<CVarManagerWrapper> cvarManager_;
  std::shared_ptr<GameWrapper> gameWrapper_;
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin_;
  BakkesMod::Plugin::PluginWindow* window_ = nullptr;
  std::string windowName_;
  bool windowOpen_ = false;
  int loads_ = 0;
  std::uint64_t frames_ = 0;
  OverlayFrame overlay_;
  ImDrawData* drawData_ = nullptr;
  int gameLayerLists_ = 0;
  // Render thread mode: the GUI side's latest frame, drawn again by free
  // frames; touched on the render thread only.
  GuiFrameInput guiInput_;
  // The next GUI frame's input, filled on the game side.
  GuiFrameInput nextGuiInput_;
  // The values the last operated control saw; on the GUI side.
  ShownValues operatedValues_;
  std::unique_ptr<KeptDrawData> keptDrawData_;
  std::unique_ptr<RenderThread> renderThread_;
  std::function<void(const std::string&)> remarkHandler_;
  SettingsWindow settings_;
  ConsoleLineQueue settingsChanges_;
  // Commands of the window's buttons, from the GUI side to the game's.
  std::vector<std::string> settingsCommands_;
  std::uint64_t gameSideWorkRun_ = 0;
  std::vector<std::string> warnings_;
  std::map<std::string, FiredEvent> firedSinceLoad_;
  std::uint64_t firedCount_ = 0;
  double loadedAt_ = 0.0;
};

}  // namespace host
