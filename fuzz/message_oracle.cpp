#include "message_oracle.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "fuzz_check.h"
#include "plugin/tallowmere.h"

namespace fuzz {

namespace {

const char* const kListVariables[2] = {"goal_messages", "game_finished_messages"};
const char* const kExampleText = "Example text!";
constexpr float kOverlayScaleFactor = 0.22222222f;
// How ImGui::CalcTextSize makes a width whole: from 1.86 on it rounds up.
constexpr float kWidthRoundUp = IMGUI_VERSION_NUM >= 18600 ? 0.99999f : 0.95f;
// The overlay font is never scaled below one pixel of its 72.
constexpr float kSmallestOverlayScale = 1.0f / 72.0f;

bool IsGameFinishedEvent(const std::string& eventName) {
  return eventName == "Function TAGame.GameEvent_Soccar_TA.EventMatchEnded" ||
         eventName == "Function TAGame.GFxShell_TA.LeaveMatch";
}

bool SameItems(const std::vector<std::string>& actual,
               const std::vector<std::string_view>& expected) {
  return std::equal(actual.begin(), actual.end(), expected.begin(), expected.end());
}

// Dear ImGui's own truncation toward zero, done only where it is defined.
bool Truncate(float value, float& truncated) {
  if (!(std::fabs(value) < 2147483520.0f)) return false;
  truncated = static_cast<float>(static_cast<int>(value));
  return true;
}

}  // namespace

std::vector<std::string_view> SplitItems(std::string_view text) {
  std::vector<std::string_view> items;
  SplitItemsInto(text, items);
  return items;
}

void SplitItemsInto(std::string_view text, std::vector<std::string_view>& items) {
  items.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',') continue;
    items.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) items.push_back(text.substr(start));
}

Tallowmere* MessageOracle::Plugin() {
  if (!host_.IsLoaded()) {
    plugin_ = nullptr;
    return nullptr;
  }
  // The module exports no plugin type; the fields are read through the same
  // class definition the module was built from.
  auto* plugin = static_cast<Tallowmere*>(host_.Plugin());
  if (plugin != plugin_) {
    // A new object starts with nothing on screen.
    plugin_ = plugin;
    lastMessage_.clear();
    for (VerifiedList& verified : verified_) verified = VerifiedList{};
    FUZZ_CHECK(plugin->currentMessage.empty());
  }
  return plugin;
}

void MessageOracle::AdoptStartedPlugin() {
  plugin_ = host_.IsLoaded() ? host_.Plugin() : nullptr;
  lastMessage_.clear();
  for (VerifiedList& verified : verified_) verified = VerifiedList{};
}

void MessageOracle::BeginInput() {
  plugin_ = nullptr;
  lastMessage_.clear();
  for (VerifiedList& verified : verified_) verified = VerifiedList{};
  serialBeforeEvent_ = 0;
  notificationsBeforeEvent_ = false;
  loadedBeforeEvent_ = false;
  finishedSinceCountdown_ = 0;
}

const MessageOracle::SplitList& MessageOracle::ModelList(int which) {
  const host::ConsoleVariable* variable = host_.Cvars().Find(kListVariables[which]);
  FUZZ_CHECK(variable != nullptr);
  const std::string& text = variable->text();
  SplitList* oldest = &lists_[which][0];
  for (SplitList& split : lists_[which]) {
    if (split.version != 0 && split.text == text) {
      split.lastUsed = ++clock_;
      return split;
    }
    if (split.lastUsed < oldest->lastUsed) oldest = &split;
  }
  // Into the capacity the evicted split already has: no fresh mebibyte to
  // fault in, nor a growing vector of items.
  oldest->text.assign(text);
  SplitItemsInto(oldest->text, oldest->items);
  oldest->version = ++splits_;
  oldest->lastUsed = ++clock_;
  return *oldest;
}

bool MessageOracle::IsItemOfLists(const std::string& message) {
  for (int which = 0; which < 2; ++which) {
    const auto& items = ModelList(which).items;
    if (std::find(items.begin(), items.end(), message) != items.end()) return true;
  }
  return false;
}

void MessageOracle::CheckListsMatchVariables(const Tallowmere& plugin) {
  const std::vector<std::string>* const actual[2] = {&plugin.goalMessages,
                                                     &plugin.gameFinishedMessages};
  for (int which = 0; which < 2; ++which) {
    const SplitList& expected = ModelList(which);
    const VerifiedList now{&plugin, actual[which]->data(), actual[which]->size(), expected.version};
    if (now == verified_[which]) continue;
    FUZZ_CHECK(SameItems(*actual[which], expected.items));
    verified_[which] = now;
  }
}

void MessageOracle::CheckMessageChange(const Tallowmere& plugin) {
  const std::string& message = plugin.currentMessage;
  if (message == lastMessage_) return;
  FUZZ_CHECK(message.empty() || message == kExampleText || IsItemOfLists(message));
  lastMessage_ = message;
}

void MessageOracle::AfterAction(bool listsMayHaveChanged) {
  const Tallowmere* plugin = Plugin();
  if (!plugin) return;
  if (listsMayHaveChanged) CheckListsMatchVariables(*plugin);
  CheckMessageChange(*plugin);
  FUZZ_CHECK(host_.Services()->DrawableCount() <= 1);
}

void MessageOracle::CheckCanvas(const Tallowmere& plugin) {
  const auto& strings = host_.ScreenCanvas().Strings();
  const std::size_t drawables = host_.Services()->DrawableCount();
  FUZZ_CHECK(drawables <= 1);
  FUZZ_CHECK(strings.size() == drawables);
  for (const host::CanvasString& drawn : strings) FUZZ_CHECK(drawn.text == plugin.currentMessage);
}

// The window's corner is where the plugin puts it for the text it measured;
// measuring the plugin's message here, in the same font at the same size,
// must give the same corner, so a window that drew any other text (a stale
// copy, a cut or corrupted one) lands elsewhere.
//
// The host's Dear ImGui context and the fonts in it belong to the GUI side,
// so the measuring is done there, on the render thread when there is one.
void MessageOracle::CheckOverlay(const Tallowmere& plugin) {
  const host::OverlayFrame& overlay = host_.LastOverlay();
  if (!overlay.drawn) return;
  host_.OnGuiSide([&] { CheckOverlayOnGuiSide(plugin, overlay); });
}

void MessageOracle::CheckOverlayOnGuiSide(const Tallowmere& plugin,
                                          const host::OverlayFrame& overlay) {
  host_.Interface().MakeCurrent();
  const ImGuiIO& io = ImGui::GetIO();
  ImFont* font = plugin.overlayFont;
  if (font) {
    const float scale = *plugin.messageScale * kOverlayScaleFactor;
    FUZZ_CHECK(font->Scale == (scale >= kSmallestOverlayScale ? scale : kSmallestOverlayScale));
  } else {
    font = io.FontDefault ? io.FontDefault : io.Fonts->Fonts[0];
  }
  const float fontSize = std::max(1.0f, io.FontGlobalScale * font->FontSize * font->Scale);

  const std::string& text = plugin.currentMessage;
  ImVec2 measured(0.0f, fontSize);
  if (!text.empty()) {
    measured = font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    if (!Truncate(measured.x + kWidthRoundUp, measured.x)) return;
  }
  const float x = io.DisplaySize.x * *plugin.messagePositionX - measured.x * *plugin.messageAnchorX;
  const float y = io.DisplaySize.y * *plugin.messagePositionY - measured.y * *plugin.messageAnchorY;
  float expectedX = 0.0f;
  float expectedY = 0.0f;
  if (!Truncate(x, expectedX) || !Truncate(y, expectedY)) return;
  if (overlay.windowX != expectedX || overlay.windowY != expectedY) {
    std::fprintf(stderr, "overlay at (%g, %g), expected (%g, %g) for a %g x %g text on %g x %g\n",
                 double{overlay.windowX}, double{overlay.windowY}, double{expectedX},
                 double{expectedY}, double{measured.x}, double{measured.y},
                 double{io.DisplaySize.x}, double{io.DisplaySize.y});
  }
  FUZZ_CHECK(overlay.windowX == expectedX);
  FUZZ_CHECK(overlay.windowY == expectedY);
}

void MessageOracle::AfterFrame() {
  const Tallowmere* plugin = Plugin();
  if (!plugin) {
    FUZZ_CHECK(host_.ScreenCanvas().Strings().empty());
    FUZZ_CHECK(!host_.LastOverlay().drawn);
    return;
  }
  CheckMessageChange(*plugin);
  CheckCanvas(*plugin);
  CheckOverlay(*plugin);
}

// The host asks a window these on the GUI side, where it draws it.
void MessageOracle::QueryWindow() {
  BakkesMod::Plugin::PluginWindow* window = host_.Window();
  if (!window) return;
  host_.OnGuiSide([&] {
    FUZZ_CHECK(window->WindowTitle() == "tallowmere");
    FUZZ_CHECK(!window->IsOverlayActive());
    host_.Interface().MakeCurrent();
    const ImGuiIO& io = ImGui::GetIO();
    FUZZ_CHECK(window->CapturesInput() == (io.WantCaptureMouse || io.WantCaptureKeyboard));
  });
}

void MessageOracle::BeforeEvent() {
  const Tallowmere* plugin = Plugin();
  loadedBeforeEvent_ = plugin != nullptr;
  serialBeforeEvent_ = plugin ? plugin->messageSerial : 0;
  // Whether it is on: switched back, "-0" or "false" may come back as "0".
  notificationsBeforeEvent_ = host_.Cvars().Find(host::SimulatedHost::kNotificationsCvar)->flag();
}

void MessageOracle::AfterEvent(const std::string& eventName) {
  FUZZ_CHECK(host_.Cvars().Find(host::SimulatedHost::kNotificationsCvar)->flag() ==
             notificationsBeforeEvent_);
  const Tallowmere* plugin = Plugin();
  if (!plugin || !loadedBeforeEvent_) return;
  const std::uint32_t shown = plugin->messageSerial - serialBeforeEvent_;
  FUZZ_CHECK(shown <= 1);
  if (eventName == "Function GameEvent_Soccar_TA.Countdown.BeginState") {
    FUZZ_CHECK(shown == 0);
    finishedSinceCountdown_ = 0;
  } else if (IsGameFinishedEvent(eventName)) {
    finishedSinceCountdown_ += static_cast<int>(shown);
    FUZZ_CHECK(finishedSinceCountdown_ <= 1);
  }
}

}  // namespace fuzz
