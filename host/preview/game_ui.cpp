#include "game_ui.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "host/simulated_host.h"

namespace sim {

namespace {

constexpr float kDefaultToastWidth = 290.0f;
constexpr float kDefaultToastHeight = 60.0f;
constexpr float kToastGap = 10.0f;
// A toast's inside: the icon on the left, a title row, a text row below it,
// both stopping short of the right edge.
constexpr float kToastIconLeft = 10.0f;
constexpr float kToastTextLeft = 12.0f;
constexpr float kToastRightPadding = 8.0f;
constexpr float kToastTitleRowEnd = 29.0f;
constexpr float kToastTextTop = 31.0f;
constexpr float kToastTextRow = 24.0f;
constexpr float kChatTextTop = 2.0f;

// A toast asks for its size; the game keeps it to something that fits.
float ToastSide(float asked, float fallback, float screenSide) {
  if (!(asked > 0.0f) || !std::isfinite(asked)) asked = fallback;
  return std::min(asked, std::max(1.0f, screenSide - 2.0f * GameUi::kMargin));
}

float TextWidth(const ImFont* font, const std::string& text) {
  if (!font || text.empty()) return 0.0f;
  return font
      ->CalcTextSizeA(GameUi::kTextPixels, FLT_MAX, 0.0f, text.data(), text.data() + text.size())
      .x;
}

}  // namespace

void GameUi::Collect(host::SimulatedHost& host) {
  host::PluginServices* services = host.Services();
  if (!services) return;
  for (const host::ToastShown& toast : services->Toasts()) {
    // The game drops a toast outright while the player has notifications off.
    if (!toast.notificationsEnabled) continue;
    host.PrepareCanvasText(toast.title);
    host.PrepareCanvasText(toast.text);
    toasts_.push_back(Toast{toast.time, toast.title, toast.text, toast.texture,
                            static_cast<double>(toast.seconds), toast.width, toast.height});
  }
  for (const host::ChatLine& line : services->Chat()) {
    host.PrepareCanvasText(line.sender + ": " + line.text);
    chat_.push_back(ChatLine{line.time, line.text, line.sender});
  }
  // Taken over: the host need not keep them any longer.
  services->ForgetShown();
  for (const host::TextureLoad& texture : services->Textures()) {
    if (texture.found) textures_[texture.name] = texture.path;
  }
  Forget(host.Time().Now());
}

// Only what can still show is kept, so a long run holds a handful of
// messages rather than every one it saw. A picture may show the frame before
// `now`, at most a second earlier (the slowest frame rate), so what went
// within that second stays.
void GameUi::Forget(double now) {
  const double before = now - 1.0;
  toasts_.erase(std::remove_if(toasts_.begin(), toasts_.end(),
                               [before](const Toast& toast) {
                                 return !(toast.shownAt + toast.seconds >= before);
                               }),
                toasts_.end());
  // The box shows the newest lines alone: an older one never shows again.
  if (chat_.size() > kChatLines) chat_.erase(chat_.begin(), chat_.end() - kChatLines);
  chat_.erase(std::remove_if(chat_.begin(), chat_.end(),
                             [before](const ChatLine& line) {
                               return line.shownAt + kChatLineSeconds < before;
                             }),
              chat_.end());
}

std::vector<UiMessage> GameUi::Visible(double now, Vector2 screen, const ImFont* font) const {
  std::vector<UiMessage> visible;
  const float screenWidth = static_cast<float>(screen.X);
  const float screenHeight = static_cast<float>(screen.Y);

  std::vector<const Toast*> showing;
  for (const Toast& toast : toasts_) {
    if (toast.shownAt <= now && now < toast.shownAt + toast.seconds) showing.push_back(&toast);
  }
  // The newest toasts win when there are more than the corner holds.
  if (showing.size() > kToastSlots) showing.erase(showing.begin(), showing.end() - kToastSlots);
  float top = kMargin;
  for (const Toast* toast : showing) {
    const float width = ToastSide(toast->width, kDefaultToastWidth, screenWidth);
    const float height = ToastSide(toast->height, kDefaultToastHeight, screenHeight);
    UiMessage message;
    message.kind = UiMessage::Kind::Toast;
    message.shownAt = toast->shownAt;
    message.title = toast->title;
    message.text = toast->text;
    message.texture = toast->texture;
    message.rect = Rect{screenWidth - kMargin - width, top, width, height};
    const Rect& box = message.rect;
    message.textX = box.x + (TexturePath(toast->texture).empty()
                                 ? kToastTextLeft
                                 : kToastIconLeft + kToastIconSide + kToastIconLeft);
    message.textY = box.y + kToastTextTop;
    const float middle = std::min(box.y + box.height, box.y + kToastTitleRowEnd);
    const float textBottom = std::min(box.y + box.height, middle + kToastTextRow);
    message.textClip = Rect{message.textX, middle,
                            std::max(0.0f, box.x + box.width - kToastRightPadding - message.textX),
                            std::max(0.0f, textBottom - middle)};
    visible.push_back(std::move(message));
    top += height + kToastGap;
  }

  std::vector<const ChatLine*> lines;
  for (const ChatLine& line : chat_) {
    if (line.shownAt <= now && now < line.shownAt + kChatLineSeconds) lines.push_back(&line);
  }
  if (lines.size() > kChatLines) lines.erase(lines.begin(), lines.end() - kChatLines);
  float row = kMargin + kChatPadding;
  for (const ChatLine* line : lines) {
    UiMessage message;
    message.kind = UiMessage::Kind::ChatLine;
    message.shownAt = line->shownAt;
    message.title = line->sender;
    message.text = line->text;
    const float whole = TextWidth(font, ChatLineText(message));
    const float width = std::min(whole, kChatBoxWidth - 2.0f * kChatPadding);
    message.cut = whole > width;
    message.rect = Rect{kMargin + kChatPadding, row, width, kChatRowPixels};
    message.textX = message.rect.x + TextWidth(font, message.title + ": ");
    message.textY = row + kChatTextTop;
    message.textClip = Rect{kMargin, row, kChatBoxWidth - kChatPadding, kChatRowPixels};
    visible.push_back(std::move(message));
    row += kChatRowPixels;
  }
  return visible;
}

Rect GameUi::ChatBox(const std::vector<UiMessage>& visible) {
  float rows = 0.0f;
  for (const UiMessage& message : visible) {
    if (message.kind == UiMessage::Kind::ChatLine) rows += 1.0f;
  }
  if (rows == 0.0f) return Rect{};
  return Rect{kMargin, kMargin, kChatBoxWidth, rows * kChatRowPixels + 2.0f * kChatPadding};
}

std::filesystem::path GameUi::TexturePath(const std::string& name) const {
  auto found = textures_.find(name);
  return found == textures_.end() ? std::filesystem::path() : found->second;
}

std::string GameUi::ChatLineText(const UiMessage& line) {
  return line.title + ": " + line.text;
}

}  // namespace sim
