#include "simulated_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

namespace host {

namespace {

const char* const kNotificationsCvar = "cl_notifications_enabled_beta";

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

SimulatedHost::SimulatedHost(HostOptions options)
    : options_(WithDefaults(std::move(options))),
      record_(log_, clock_),
      console_(record_),
      game_(record_),
      gui_(record_, options_.fontsFolder),
      canvas_(record_),
      screen_(options_.screen) {
  clock_.SetFrameRate(options_.framesPerSecond);
  clock_.OnFrame([this] { RenderFrame(); });
  console_.AddHostVariable(
      {kNotificationsCvar, "1", "Show notifications", true, true, 0.0f, true, 1.0f, true});
  console_.OnMenuCommand([this](bool open, const std::string& name) { OnMenuCommand(open, name); });
  console_.OnPluginCommand([this](const std::string& action) {
    std::string ignored;
    if (action == "load" && !IsLoaded()) Load(ignored);
    if (action == "unload" && IsLoaded()) Unload();
  });
  console_.AddCommand("cl_settings_refreshplugins",
                      [this](const std::string&) { RefreshSettings(); });
  console_.AddCommand("writeconfig", [this](const std::string&) {
    std::string error;
    if (!WriteConfig(error)) Warn(error);
  });
}

SimulatedHost::~SimulatedHost() {
  if (IsLoaded()) Unload();
  CloseModule();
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
    window_->AttachGuiContext(reinterpret_cast<std::uintptr_t>(gui_.Context()));
  }
  // Pages name the plugin's variables, which exist from now on.
  RefreshSettings();
  return true;
}

void SimulatedHost::ReleasePlugin(bool keepPendingTimers) {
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
  return RunConfigFile(console_, config, run, error, [this](const ConfigLine& line) {
    if (!line.warning.empty()) {
      Warn(line.warning);
    } else {
      Remark((line.outcome == Console::Outcome::Set ? "restored " : "config runs: ") + line.text);
    }
  });
}

bool SimulatedHost::WriteConfig(std::string& error) {
  if (!WriteConfigFile(console_, options_.configFile, error)) return false;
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
  // Without its file the game would start from the defaults, losing every
  // setting: not a restart.
  if (!Exit(error)) return false;
  return Start(options_.configFile, run, error);
}

void SimulatedHost::RefreshSettings() {
  std::vector<std::string> warnings;
  std::vector<SettingsPage> pages = ReadSettingsFolder(
      options_.settingsFolder,
      [this](const std::string& cvar) { return console_.Find(cvar) != nullptr; }, warnings);
  settings_.SetPages(std::move(pages));
  for (const std::string& warning : warnings) Warn(warning);
}

ShownValues SimulatedHost::ShownSettingsValues() const {
  ShownValues values;
  for (const ConsoleVariable* variable : console_.Variables()) {
    values[variable->registration().name] =
        ShownValue{variable->text(), variable->number(), variable->flag()};
  }
  return values;
}

bool SimulatedHost::OperateSettings(const std::string& label, bool hasValue,
                                    const std::string& value, std::string& error) {
  if (!settings_.Operate(label, hasValue, value, ShownSettingsValues(), settingsChanges_, error)) {
    return false;
  }
  ApplySettingsChanges();
  return true;
}

void SimulatedHost::ApplySettingsChanges() {
  for (const std::string& line : settingsChanges_.Drain()) console_.Execute(line);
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
  if (services_) services_->Fire(eventName);
}

void SimulatedHost::RenderFrame() {
  const int rate = clock_.FrameRate();
  gui_.BeginFrame(static_cast<float>(screen_.X), static_cast<float>(screen_.Y),
                  rate > 0 ? 1.0f / static_cast<float>(rate) : 1.0f / 60.0f);
  canvas_.SetFont(gui_.CanvasFont());
  canvas_.SetSize(screen_);
  canvas_.BeginFrame();

  record_.SetInFrame(true);
  if (services_) services_->Draw(canvas_);
  const bool overlayDrawn = windowOpen_ && window_;
  std::string overlayText;
  if (overlayDrawn) {
    // Dear ImGui hands a window's text log to the clipboard when the window
    // ends; catching it there tells the host what the overlay wrote without
    // asking the plugin.
    ImGuiIO& io = ImGui::GetIO();
    const auto savedSetClipboard = io.SetClipboardTextFn;
    void* const savedClipboardData = io.ClipboardUserData;
    io.SetClipboardTextFn = [](void* caught, const char* text) {
      *static_cast<std::string*>(caught) = text;
    };
    io.ClipboardUserData = &overlayText;
    ImGui::LogToClipboard();
    window_->DrawOverlay();
    ImGui::LogFinish();
    io.SetClipboardTextFn = savedSetClipboard;
    io.ClipboardUserData = savedClipboardData;
    // The log ends with Dear ImGui's newline, which is "\r\n" on Windows.
    const std::string_view newline = IM_NEWLINE;
    if (overlayText.size() >= newline.size() &&
        overlayText.compare(overlayText.size() - newline.size(), newline.size(), newline) == 0) {
      overlayText.resize(overlayText.size() - newline.size());
    }
  }
  record_.SetInFrame(false);

  gui_.MakeCurrent();
  if (settings_.IsOpen()) {
    settings_.Draw(ShownSettingsValues(), settingsChanges_, static_cast<float>(screen_.X),
                   static_cast<float>(screen_.Y));
  }
  canvas_.Paint(*ImGui::GetBackgroundDrawList());
  drawData_ = gui_.EndFrame();
  ++frames_;
  overlay_ = OverlayFrame{};
  overlay_.drawn = overlayDrawn;
  overlay_.text = std::move(overlayText);
  if (overlayDrawn) InspectOverlay();
  // Between frames, on the game side: what the settings window changed.
  ApplySettingsChanges();
}

// What the window put on screen: the bounds of its vertices, if it was shown.
void SimulatedHost::InspectOverlay() {
  ImGuiWindow* window = ImGui::FindWindowByName(windowName_.c_str());
  if (!window) return;
  overlay_.windowX = window->Pos.x;
  overlay_.windowY = window->Pos.y;
  if (!window->Active || window->Hidden) return;
  const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
  if (vertices.empty()) return;
  overlay_.visible = true;
  overlay_.minX = overlay_.maxX = vertices[0].pos.x;
  overlay_.minY = overlay_.maxY = vertices[0].pos.y;
  for (const ImDrawVert& vertex : vertices) {
    overlay_.minX = std::min(overlay_.minX, vertex.pos.x);
    overlay_.maxX = std::max(overlay_.maxX, vertex.pos.x);
    overlay_.minY = std::min(overlay_.minY, vertex.pos.y);
    overlay_.maxY = std::max(overlay_.maxY, vertex.pos.y);
  }
}

}  // namespace host
