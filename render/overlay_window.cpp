// The "NewDefault" method: the message in a borderless, input-free Dear ImGui
// window with a large bold font. The context, the font atlas and the frame are
// the host's; this module only draws into them.

#include <imgui.h>

#include "plugin/tallowmere.h"

namespace {

const char* const kFontName = "Ubuntu-Bold-72";
const char* const kFontFile = "Ubuntu-Bold.ttf";
constexpr int kFontPixels = 72;
// 72 px × 2/9 = 16 px of text per unit of `message_scale`.
constexpr float kScaleFactor = 0.22222222f;
constexpr float kSmallestScale = 1.0f / kFontPixels;

// Only the text shows: no decoration, no input, never focused. Dear ImGui adds
// NoMove by itself since every input is off.
constexpr ImGuiWindowFlags kWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMouseInputs |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNavInputs |
    ImGuiWindowFlags_NoNavFocus;
static_assert(kWindowFlags == 791275);

}  // namespace

std::string Tallowmere::WindowName() { return menuName; }
std::string Tallowmere::WindowTitle() { return menuName; }

void Tallowmere::AttachGuiContext(std::uintptr_t context) {
  ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(context));
  // The font arrives later, when the host rebuilds its atlas; it is found by
  // name on the frames that follow.
  gameWrapperRef->GetGUIManager().LoadFont(kFontName, kFontFile, kFontPixels, nullptr, nullptr);
}

bool Tallowmere::CapturesInput() {
  const ImGuiIO& io = ImGui::GetIO();
  return io.WantCaptureMouse || io.WantCaptureKeyboard;
}

bool Tallowmere::IsOverlayActive() { return false; }
void Tallowmere::OnWindowOpen() {}
void Tallowmere::OnWindowClose() {}

void Tallowmere::DrawOverlay() {
  if (!overlayFont) overlayFont = gameWrapperRef->GetGUIManager().GetFont(kFontName);

  // Once a frame, under the lock the game thread writes under, the copy is
  // brought up to date with the message (copied only when it differs), and
  // only the copy is measured and drawn: the game thread may replace or clear
  // the message while this frame is under way. The copy reuses its storage.
  bool textChanged = false;
  {
    const std::lock_guard<std::mutex> lock(messageLock);
    textChanged = overlayText != currentMessage;
    if (textChanged) overlayText.assign(currentMessage.data(), currentMessage.size());
  }
  const std::string& text = overlayText;
  const char* const textEnd = text.data() + text.size();
  if (overlayFont) {
    // Written into the host's font every frame and never restored: the font
    // is this window's alone. Dear ImGui refuses a font scale of zero (it
    // asserts), so a scale of 0 shows the text one pixel high instead.
    const float scale = *messageScale * kScaleFactor;
    overlayFont->Scale = scale >= kSmallestScale ? scale : kSmallestScale;
    ImGui::PushFont(overlayFont);
  }

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImFont* const font = ImGui::GetFont();
  const float fontSize = ImGui::GetFontSize();
  if (textChanged || font != measuredFont || fontSize != measuredFontSize) {
    const ImVec2 measured = ImGui::CalcTextSize(text.data(), textEnd, false);
    measuredFont = font;
    measuredFontSize = fontSize;
    measuredWidth = measured.x;
    measuredHeight = measured.y;
  }
  const float x = display.x * *messagePositionX - measuredWidth * *messageAnchorX;
  const float y = display.y * *messagePositionY - measuredHeight * *messageAnchorY;
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always, ImVec2(0.0f, 0.0f));

  ImGui::Begin(menuName.c_str(), nullptr, kWindowFlags);
  // Pushed inside the window so they shape the text, not the window; the
  // cursor at the origin skips the window padding, so the text's corner is
  // exactly (x, y).
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
  ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
  ImGui::TextUnformatted(text.data(), textEnd);
  ImGui::PopStyleVar(2);
  if (overlayFont) ImGui::PopFont();
  ImGui::End();
}
