#include "host/simulated_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string_view>

#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/drawing/glyphs.h"

namespace host {

namespace {

const char* const kNotificationsCvar = "cl_notifications_enabled_beta";
// How often the render thread draws a frame of its own: faster than any game
// frame rate, so a free frame falls between most of the game's steps.
constexpr std::chrono::microseconds kFreeFrameInterval{1000};

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

HostOptions WithDefaults(HostOptions options) {
  if (options.dataFolder.empty()) options.dataFolder = options.modulePath.parent_path() / "data";
  if (options.fontsFolder.empty()) options.fontsFolder = options.dataFolder / "fonts";
  if (options.configFile.empty()) options.configFile = options.dataFolder / "cfg" / "config.cfg";
  if (options.settingsFolder.empty()) {
    options.settingsFolder = options.modulePath.parent_path() / "plugins" / "settings";
  }
  return options;
}

}  // namespace

struct SimulatedHost::KeptDrawData {
  ImDrawData data;
  std::vector<ImDrawList*> lists;

  KeptDrawData() = default;
  KeptDrawData(const KeptDrawData&) = delete;
  KeptDrawData& operator=(const KeptDrawData&) = delete;
  ~KeptDrawData() { Release(); }

  ImDrawData* Keep(const ImDrawData& frame) {
    Release();
    data = frame;
    for (int i = 0; i < frame.CmdListsCount; ++i) lists.push_back(frame.CmdLists[i]->CloneOutput());
    data.CmdLists = lists.data();
    return &data;
  }
  void Release() {
    for (ImDrawList* list : lists) IM_DELETE(list);
    lists.clear();
  }
};

SimulatedHost::SimulatedHost(HostOptions options)
    : options_(WithDefaults(std::move(options))),
      record_(log_, clock_, &contract_),
      console_(record_),
      game_(record_),
      gui_(record_, options_.fontsFolder),
      canvas_(record_),
      screen_(options_.screen) {
  record_.SetKeeping(options_.keepCallLog);
  clock_.SetFrameRate(options_.framesPerSecond);
  clock_.OnFrame([this] { RenderFrame(); });
  canvas_.SetTextHook([this](const std::string& text) { PrepareCanvasText(text); });
  console_.AddHostVariable(
      {kNotificationsCvar, "1", "Show notifications", true, true, 0.0f, true, 1.0f, true});
  console_.OnMenuCommand([this](bool open, const std::string& name) { OnMenuCommand(open, name); });
  console_.OnPluginCommand([this](const std::string& action) { return OnPluginCommand(action); });
  // What the console takes comes back at the next start from the file the
  // host writes.
  console_.CheckValues([this](const ConsoleVariable& variable, const std::string& text) {
    return WhyConfigCannotHold(console_, variable, text, options_.configLimits);
  });
  console_.AddCommand("cl_settings_refreshplugins",
                      [this](const std::string&) { RefreshSettings(); });
  console_.AddCommand("writeconfig", [this](const std::string&) {
    std::string error;
    if (!WriteConfig(error)) Warn(error);
  });
  if (options_.renderThread) {
    keptDrawData_ = std::make_unique<KeptDrawData>();
    renderThread_ = std::make_unique<RenderThread>([this] { DrawFreeFrame(); }, kFreeFrameInterval);
    contract_.SetRenderThread(renderThread_->Id());
    console_.GuardCellStores(&renderThread_->FreeFrameLock());
  }
}

SimulatedHost::~SimulatedHost() {
  if (IsLoaded()) Unload();
  CloseModule();
  renderThread_.reset();
}

bool SimulatedHost::Load(std::string& error) {
  if (IsLoaded()) {
    error = "a plugin is loaded already";
    return false;
  }
  CloseModule();
  module_ = PluginModule::Open(options_.modulePath, error);
  if (!module_) return false;
  plugin_ = module_->CreatePlugin();
  if (!plugin_) {
    error = "the factory returned no plugin";
    module_.reset();
    return false;
  }

  firedSinceLoad_.clear();
  firedCount_ = 0;
  loadedAt_ = clock_.Now();
  services_ =
      std::make_unique<PluginServices>(record_, clock_, game_, gui_, options_.dataFolder, ++loads_);
  gameWrapper_ = std::make_shared<GameWrapper>(services_.get());
  cvarManager_ = std::make_shared<CVarManagerWrapper>(&console_);
  services_->SetGameWrapper(gameWrapper_.get());
  services_->SetNotificationsQuery([this] {
    ConsoleVariable* notifications = console_.Find(kNotificationsCvar);
    return notifications && notifications->flag();
  });

  plugin_->cvarManagerRef = cvarManager_;
  plugin_->gameWrapperRef = gameWrapper_;
  plugin_->onLoad();

  window_ = dynamic_cast<BakkesMod::Plugin::PluginWindow*>(plugin_.get());
  if (window_) {
    windowName_ = window_->WindowName();
    OnGuiSide(
        [this] { window_->AttachGuiContext(reinterpret_cast<std::uintptr_t>(gui_.Context())); });
  }
  // Pages name the plugin's variables, which exist from now on.
  RefreshSettings();
  return true;
}

void SimulatedHost::ReleasePlugin(bool keepPendingTimers) {
  // The GUI side lets go of the window before the plugin may go away.
  OnGuiSide([this] { guiInput_.window = nullptr; });
  firedSinceLoad_.clear();
  plugin_->onUnload();
  if (windowOpen_ && window_) window_->OnWindowClose();
  windowOpen_ = false;
  window_ = nullptr;
  services_->Release(keepPendingTimers);
  console_.DropPluginVariables();
  plugin_.reset();
  module_->DeleteMe();
}

void SimulatedHost::Unload() {
  if (!IsLoaded()) return;
  ReleasePlugin(false);
  CloseModule();
}

void SimulatedHost::UnloadKeepingTimers() {
  if (IsLoaded()) ReleasePlugin(true);
}

void SimulatedHost::CloseModule() {
  if (plugin_) return;
  if (services_) services_->Release(false);
  services_.reset();
  gameWrapper_.reset();
  cvarManager_.reset();
  module_.reset();
}

bool SimulatedHost::Start(const std::filesystem::path& config, ConfigRun& run, std::string& error) {
  run = ConfigRun{};
  if (!Load(error)) return false;
  Remark("plugin loaded");
  return RunConfig(config, run, error);
}

bool SimulatedHost::RunConfig(const std::filesystem::path& config, ConfigRun& run,
                              std::string& error) {
  return RunConfigFile(
      console_, config, run, error,
      [this](const ConfigLine& line) {
        if (!line.warning.empty()) {
          Warn(line.warning);
          return;
        }
        // The line comes from a file: repeated only in part when it is long.
        Remark((line.outcome == Console::Outcome::Set ? "restored " : "config runs: ") +
               Echoed(line.text));
        if (!line.reply.empty()) Remark("console: " + line.reply);
      },
      options_.configLimits);
}

bool SimulatedHost::WriteConfig(std::string& error) {
  if (!WriteConfigFile(console_, options_.configFile, error, options_.configLimits)) return false;
  Remark("config written: " + options_.configFile.string());
  return true;
}

bool SimulatedHost::Exit(std::string& error) {
  const bool written = WriteConfig(error);
  if (IsLoaded()) {
    Unload();
    Remark("plugin unloaded");
  }
  return written;
}

bool SimulatedHost::Restart(ConfigRun& run, std::string& error) {
  run = ConfigRun{};
  // A config file that cannot be written keeps the one written before, so
  // starting again would bring back older settings than the player's last
  // ones, or the defaults if there was none: that is no restart, and the
  // game is left quit.
  if (!Exit(error)) {
    error = "the game quit without saving its settings, and does not start again: " + error;
    return false;
  }
  if (Start(options_.configFile, run, error)) return true;
  error =
      (IsLoaded() ? "started again without the saved settings: " : "cannot start again: ") + error;
  return false;
}

void SimulatedHost::RefreshSettings() {
  std::vector<std::string> warnings;
  std::vector<SettingsPage> pages = ReadSettingsFolder(
      options_.settingsFolder,
      [this](const std::string& cvar) { return console_.Find(cvar) != nullptr; }, warnings);
  // The host opens on the page of the plugin it loaded, wherever the
  // folder's order puts it.
  settings_.SetHomePage(PluginName());
  settings_.SetPages(std::move(pages));
  for (const std::string& warning : warnings) Warn(warning);
}

ShownValues SimulatedHost::ShownSettingsValues() const {
  ShownValues values;
  CopySettingsValues(values);
  return values;
}

void SimulatedHost::CopySettingsValues(ShownValues& values) const {
  const std::vector<const ConsoleVariable*> variables = console_.Variables();
  for (auto shown = values.begin(); shown != values.end();) {
    const bool stands = std::any_of(variables.begin(), variables.end(), [&](const auto* variable) {
      return variable->registration().name == shown->first;
    });
    shown = stands ? std::next(shown) : values.erase(shown);
  }
  for (const ConsoleVariable* variable : variables) {
    ShownValue& shown = values[variable->registration().name];
    shown.text.assign(variable->text());
    shown.number = variable->number();
    shown.flag = variable->flag();
  }
}

bool SimulatedHost::SelectSettingsPage(const std::string& label, std::string& error) {
  bool selected = false;
  // A click in the list, between two frames of the window's.
  OnGuiSide([&] { selected = settings_.SelectPage(label, error); });
  return selected;
}

bool SimulatedHost::OperateSettings(const std::string& label, bool hasValue,
                                    const std::string& value, std::string& error) {
  bool operated = false;
  // The player clicks where the window is drawn; with a render thread that
  // is between two of its frames, while the game thread waits.
  OnGuiSide([&] {
    CopySettingsValues(operatedValues_);
    operated = settings_.Operate(label, hasValue, value, operatedValues_, settingsChanges_, error);
    if (operated && renderThread_) SetSettingsVariables();
  });
  if (!operated) return false;
  RunGameSideQueues();
  NoteSliderClamp(label, value);
  return true;
}

// A slider goes no further than its ends and holds whole numbers if it is
// an integer's: a number typed beyond that is noted as the console notes a
// clamp, with the value the variable now has.
void SimulatedHost::NoteSliderClamp(const std::string& label, const std::string& typed) {
  for (const SettingsPage& page : settings_.Pages()) {
    for (const SettingsItem& item : page.items) {
      const bool slider =
          item.kind == SettingsKind::FloatSlider || item.kind == SettingsKind::IntSlider;
      if (!slider || item.label != label) continue;
      const ConsoleVariable* variable = console_.Find(item.cvar);
      float asked = 0.0f;
      // An infinite number goes to the slider's end like any other past it.
      if (!variable || !ParseNumber(typed, asked) || std::isnan(asked) ||
          asked == variable->number()) {
        return;
      }
      // ParseNumber took the whole text but its blanks: those are not shown.
      const std::size_t start = typed.find_first_not_of(" \t");
      const std::string number = typed.substr(start, typed.find_last_not_of(" \t") - start + 1);
      const char* why = " (a whole number)";
      if (asked > item.max) why = " (its maximum)";
      if (asked < item.min) why = " (its minimum)";
      Remark("settings: \"" + label + "\" " + number + " \u2192 " + variable->text() + why);
      return;
    }
  }
}

void SimulatedHost::ApplySettingsChanges() {
  if (renderThread_) OnGuiSide([this] { SetSettingsVariables(); });
  RunGameSideQueues();
}

// A line sets a variable when its first word names one; anything else is a
// command.
void SimulatedHost::SetSettingsVariables() {
  for (std::string& line : settingsChanges_.Drain()) {
    const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    if (console_.Find(line.substr(start, end - start))) {
      console_.Execute(line);
    } else {
      settingsCommands_.push_back(std::move(line));
    }
  }
}

void SimulatedHost::RunGameSideQueues() {
  std::vector<std::string> commands;
  commands.swap(settingsCommands_);
  // On one thread the window's changes all wait for this moment; with a
  // render thread they wait for its next frame in step.
  if (!renderThread_) {
    for (std::string& line : settingsChanges_.Drain()) commands.push_back(std::move(line));
  }
  for (const std::string& line : commands) {
    const Console::Outcome outcome = console_.Execute(line);
    // A command a page's button runs answers as it answers in the console
    // ("plugin unloaded"); a variable a control sets is noted elsewhere.
    if ((outcome == Console::Outcome::Plugin || outcome == Console::Outcome::Command) &&
        !console_.Reply().empty()) {
      Remark("console: " + console_.Reply());
    }
  }
  gameSideWorkRun_ += commands.size();
  if (services_) gameSideWorkRun_ += services_->RunHandedOver();
}

SimulatedHost::PluginRequest SimulatedHost::ReadPluginCommand(const std::string& arguments) const {
  std::istringstream words(arguments);
  std::string action;
  std::string name;
  std::string more;
  words >> action >> name >> more;
  if ((action != "load" && action != "unload" && action != "reload") || !more.empty()) {
    return {"",
            "plugin takes load, unload or reload and the plugin's name, not " + Quoted(arguments)};
  }
  if (!name.empty() && Lowercase(name) != PluginName()) {
    return {"", "no plugin " + Quoted(name) + " here; this host has " + PluginName() + " alone"};
  }
  if (action == "load" && IsLoaded()) return {"", "the plugin is loaded already"};
  if (action == "unload" && !IsLoaded()) return {"", "the plugin is not loaded"};
  return {action, ""};
}

// The console's "plugin load|unload|reload NAME", typed by the plugin or read
// from a config file, answers what it did, which may be nothing. This host
// has one plugin, named after its module file; the name may be left out.
std::string SimulatedHost::OnPluginCommand(const std::string& arguments) {
  const PluginRequest request = ReadPluginCommand(arguments);
  if (request.action.empty()) return request.answer;
  std::string said;
  if (request.action != "load" && IsLoaded()) {
    Unload();
    said = "plugin unloaded";
  }
  if (request.action == "unload") return said;
  std::string error;
  const std::string loaded = Load(error) ? "plugin loaded" : "cannot load the plugin: " + error;
  return said.empty() ? loaded : said + ", " + loaded;
}

// The module file's name without its extension and "lib", in lower case.
std::string SimulatedHost::PluginName() const {
  std::string name = options_.modulePath.stem().string();
  if (name.rfind("lib", 0) == 0) name.erase(0, 3);
  return Lowercase(name);
}

void SimulatedHost::Remark(const std::string& remark) {
  if (remarkHandler_) remarkHandler_(remark);
}

void SimulatedHost::Warn(const std::string& warning) {
  warnings_.push_back(warning);
  Remark("warning: " + warning);
}

void SimulatedHost::OnMenuCommand(bool open, const std::string& name) {
  if (!window_ || name != windowName_ || open == windowOpen_) return;
  windowOpen_ = open;
  if (open) {
    window_->OnWindowOpen();
  } else {
    window_->OnWindowClose();
  }
}

void SimulatedHost::Advance(double seconds) {
  clock_.Advance(seconds);
}

void SimulatedHost::FireEvent(const std::string& eventName) {
  if (!services_) return;
  firedSinceLoad_[eventName] = FiredEvent{clock_.Now(), ++firedCount_};
  services_->Fire(eventName);
}

void SimulatedHost::PrepareCanvasText(const std::string& text) {
  for (const std::string& covered : coveredCanvasTexts_) {
    if (text == covered) return;
  }
  if (gui_.CanvasLacksGlyphsFor(text)) {
    OnGuiSide([&] { gui_.AddCanvasGlyphsFor(text); });
    canvas_.SetFont(gui_.CanvasFont(), gui_.AtlasBuilds());
  }
  // Every character of it has now been asked for, or no more can be.
  coveredCanvasTexts_[nextCoveredCanvasText_].assign(text);
  nextCoveredCanvasText_ = (nextCoveredCanvasText_ + 1) % coveredCanvasTexts_.size();
}

void SimulatedHost::OnGuiSide(const std::function<void()>& work) {
  if (renderThread_) {
    renderThread_->RunInStep(work);
  } else {
    work();
  }
}

ImDrawData* SimulatedHost::LastDrawData() const {
  return drawData_;
}

void SimulatedHost::RenderFrame() {
  DrawGameSide();
  GameFrameForGui(nextGuiInput_);
  if (renderThread_) {
    renderThread_->RunInStep([this] {
      // Swapped, not copied: the frame before's input goes back to the game
      // side, which fills it in place next time, long texts into the room
      // they already had.
      std::swap(guiInput_, nextGuiInput_);
      DrawGuiSide(guiInput_, true);
    });
  } else {
    DrawGuiSide(nextGuiInput_, true);
  }
  ++frames_;
  // Back on the game side, between callbacks: the settings window's
  // commands, and the work handed over to the game thread.
  RunGameSideQueues();
}

void SimulatedHost::DrawGameSide() {
  canvas_.SetFont(gui_.CanvasFont(), gui_.AtlasBuilds());
  canvas_.SetSize(screen_);
  canvas_.BeginFrame();
  record_.SetInFrame(true);
  if (services_) services_->Draw(canvas_);
  record_.SetInFrame(false);
}

void SimulatedHost::GameFrameForGui(GuiFrameInput& input) const {
  const int rate = clock_.FrameRate();
  input.width = static_cast<float>(screen_.X);
  input.height = static_cast<float>(screen_.Y);
  input.deltaSeconds = rate > 0 ? 1.0f / static_cast<float>(rate) : 1.0f / 60.0f;
  input.window = windowOpen_ ? window_ : nullptr;
  if (renderThread_) {
    input.canvas = canvas_.Strings();
  } else {
    input.canvas.clear();
  }
  input.settingsOpen = settings_.IsOpen();
  if (input.settingsOpen) {
    CopySettingsValues(input.settingsValues);
  } else {
    input.settingsValues.clear();
  }
}

void SimulatedHost::DrawFreeFrame() {
  // Nothing to draw before the game's first frame.
  if (guiInput_.deltaSeconds > 0.0f) DrawGuiSide(guiInput_, false);
}

void SimulatedHost::DrawGuiSide(const GuiFrameInput& input, bool inStep) {
  gui_.BeginFrame(input.width, input.height, input.deltaSeconds, inStep);
  struct Caught {
    std::string text;
    ImRect item;
  } caught;
  std::string& overlayText = caught.text;
  if (input.window) {
    if (inStep) record_.SetInFrame(true);
    // Dear ImGui hands a window's text log to the clipboard when the window
    // ends; catching it there tells the host what the overlay wrote without
    // asking the plugin, and, as the window's last item is still on record
    // then, where that text lies: its own box, not the window's padding.
    ImGuiIO& io = ImGui::GetIO();
    const auto savedSetClipboard = io.SetClipboardTextFn;
    void* const savedClipboardData = io.ClipboardUserData;
    io.SetClipboardTextFn = [](void* user, const char* text) {
      Caught& into = *static_cast<Caught*>(user);
      into.text = text;
#if IMGUI_VERSION_NUM >= 18300
      into.item = ImGui::GetCurrentContext()->LastItemData.Rect;
#else
      into.item = ImGui::GetCurrentContext()->CurrentWindow->DC.LastItemRect;
#endif
    };
    io.ClipboardUserData = &caught;
    ImGui::LogToClipboard();
    input.window->DrawOverlay();
    ImGui::LogFinish();
    io.SetClipboardTextFn = savedSetClipboard;
    io.ClipboardUserData = savedClipboardData;
    // The host asks every frame whether the plugin's window wants the input;
    // nothing of the game takes input here, so the answer goes unused.
    static_cast<void>(input.window->CapturesInput());
    if (inStep) record_.SetInFrame(false);
    // The log ends with Dear ImGui's newline, which is "\r\n" on Windows.
    const std::string_view newline = IM_NEWLINE;
    if (overlayText.size() >= newline.size() &&
        overlayText.compare(overlayText.size() - newline.size(), newline.size(), newline) == 0) {
      overlayText.resize(overlayText.size() - newline.size());
    }
    // Every line of the log ends so: back to the "\n" the plugin wrote, so
    // the text reads the same on both systems.
    if (newline != "\n") {
      std::string lines;
      for (std::size_t at = 0; at < overlayText.size();) {
        const std::size_t found = overlayText.find(newline, at);
        if (found == std::string::npos) {
          lines.append(overlayText, at, std::string::npos);
          break;
        }
        lines.append(overlayText, at, found - at).push_back('\n');
        at = found + newline.size();
      }
      overlayText = std::move(lines);
    }
  }

  gui_.MakeCurrent();
  if (input.settingsOpen) {
    settings_.Draw(input.settingsValues, settingsChanges_, input.width, input.height);
    // A control the player moved sets its variable during the frame. A free
    // frame leaves it to the next frame in step, when the game side waits:
    // the host's stores into bound cells stay serialised against the game.
    if (inStep && renderThread_) SetSettingsVariables();
  }
  // Asked of the options, not of renderThread_: the destructor resets that
  // pointer while a free frame may still be running.
  Canvas::Paint(*ImGui::GetBackgroundDrawList(), gui_.CanvasFont(),
                options_.renderThread ? input.canvas : canvas_.Strings());
  ImDrawData* drawData = gui_.EndFrame();
  if (!inStep) return;
  // Free frames reuse the context's draw lists, so with a render thread the
  // frame a picture shows is kept apart.
  drawData_ = keptDrawData_ ? keptDrawData_->Keep(*drawData) : drawData;
  gameLayerLists_ =
      drawData->CmdListsCount > 0 && drawData->CmdLists[0] == ImGui::GetBackgroundDrawList() ? 1
                                                                                             : 0;
  overlay_ = OverlayFrame{};
  overlay_.drawn = input.window != nullptr;
  overlay_.text = std::move(overlayText);
  overlay_.boxX = caught.item.Min.x;
  overlay_.boxY = caught.item.Min.y;
  overlay_.boxWidth = std::max(0.0f, caught.item.GetWidth());
  overlay_.boxHeight = std::max(0.0f, caught.item.GetHeight());
  if (overlay_.drawn) InspectOverlay(overlay_);
}

// What the window put on screen: the bounds of its vertices, if it was shown.
void SimulatedHost::InspectOverlay(OverlayFrame& overlay) {
  ImGuiWindow* window = ImGui::FindWindowByName(windowName_.c_str());
  if (!window) return;
  overlay.windowX = window->Pos.x;
  overlay.windowY = window->Pos.y;
  overlay.hidden = window->Active && window->Hidden;
  // Dear ImGui lays out nothing that lies outside the display: no text is
  // logged and no vertex is drawn.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  overlay.offScreen = window->Pos.x >= display.x || window->Pos.y >= display.y ||
                      window->Pos.x + window->Size.x <= 0.0f ||
                      window->Pos.y + window->Size.y <= 0.0f;
  if (!window->Active || window->Hidden) return;
  overlay.clipMaxX = window->InnerClipRect.Max.x;
  overlay.clipMaxY = window->InnerClipRect.Max.y;
  const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
  if (vertices.empty()) return;
  overlay.visible = true;
  // The log stops a line at a NUL; the glyphs drawn say what came after.
  overlay.text = TextPastNuls(*window->DrawList, overlay.boxX, overlay.boxY, overlay.text);
  overlay.minX = overlay.maxX = vertices[0].pos.x;
  overlay.minY = overlay.maxY = vertices[0].pos.y;
  for (const ImDrawVert& vertex : vertices) {
    overlay.minX = std::min(overlay.minX, vertex.pos.x);
    overlay.maxX = std::max(overlay.maxX, vertex.pos.x);
    overlay.minY = std::min(overlay.minY, vertex.pos.y);
    overlay.maxY = std::max(overlay.maxY, vertex.pos.y);
  }
}

}  // namespace host
