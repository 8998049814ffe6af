// The host as a whole: built and wired together, and its frames drawn, the
// game side's canvas, then the GUI side's Dear ImGui frame.

#include "host/simulated_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

#include "host/drawing/glyphs.h"

namespace host {

namespace {

// How often the render thread draws a frame of its own: faster than any game
// frame rate, so a free frame falls between most of the game's steps.
constexpr std::chrono::microseconds kFreeFrameInterval{1000};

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

void SimulatedHost::Remark(const std::string& remark) {
  if (remarkHandler_) remarkHandler_(remark);
}

void SimulatedHost::Warn(const std::string& warning) {
  warnings_.push_back(warning);
  Remark("warning: " + warning);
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
  // The plugin pushes no colour: its text is in the style's.
  const ImVec4& text = ImGui::GetStyle().Colors[ImGuiCol_Text];
  overlay.textColour[0] = text.x;
  overlay.textColour[1] = text.y;
  overlay.textColour[2] = text.z;
  overlay.textColour[3] = text.w;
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
