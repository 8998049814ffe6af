#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sdk/value_types.h"

struct ImFont;

namespace host {
class SimulatedHost;
}

namespace sim {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const Rect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
};

// One toast or chat line as the game shows it this moment, and where. A chat
// line longer than the box is cut at its edge.
struct UiMessage {
  enum class Kind { Toast, ChatLine };
  Kind kind = Kind::Toast;
  double shownAt = 0.0;
  std::string title;  // toast title, or the chat line's sender
  std::string text;
  std::string texture;  // toasts: the icon's texture name
  Rect rect;            // toasts: the whole toast; chat: the line
  bool cut = false;     // chat: the line is longer than the box
  // Where `text` starts, and the box outside which none of it shows: a
  // toast's text row, a chat line's row after its sender.
  float textX = 0.0f;
  float textY = 0.0f;
  Rect textClip;
};

// The game's own interface for plugin messages: toasts stacked in the top
// right corner and the chat box at the top left. It keeps everything the
// plugin handed over, so a toast outlives an unload of the plugin that sent
// it, as in the game.
class GameUi {
 public:
  // How long a chat line stays in the box, and how many lines it holds.
  static constexpr double kChatLineSeconds = 8.0;
  static constexpr std::size_t kChatLines = 6;
  static constexpr std::size_t kToastSlots = 5;
  static constexpr float kMargin = 24.0f;
  static constexpr float kTextPixels = 16.0f;
  static constexpr float kChatRowPixels = 22.0f;
  static constexpr float kChatPadding = 10.0f;
  static constexpr float kChatBoxWidth = 480.0f;
  static constexpr float kToastIconSide = 40.0f;

  // Takes the toasts and chat lines the plugin has sent since the last call,
  // and forgets those that can no longer show.
  void Collect(host::SimulatedHost& host);
  // Takes every toast and chat line off the screen.
  void Clear() {
    toasts_.clear();
    chat_.clear();
  }
  // What shows at `now` on a screen of that size, measured in `font`:
  // toasts first, newest last, then chat lines, oldest first.
  std::vector<UiMessage> Visible(double now, Vector2 screen, const ImFont* font) const;

  // The chat box around its visible lines.
  static Rect ChatBox(const std::vector<UiMessage>& visible);
  static std::string ChatLineText(const UiMessage& line);
  // The image file behind a texture name the plugin registered; empty when
  // it registered none by that name.
  std::filesystem::path TexturePath(const std::string& name) const;

 private:
  struct Toast {
    double shownAt;
    std::string title;
    std::string text;
    std::string texture;
    double seconds;
    float width;
    float height;
  };
  struct ChatLine {
    double shownAt;
    std::string text;
    std::string sender;
  };

  void Forget(double now);

  std::vector<Toast> toasts_;
  std::vector<ChatLine> chat_;
  std::map<std::string, std::filesystem::path> textures_;
};

}  // namespace sim
