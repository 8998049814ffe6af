#include "screen.h"

#include <algorithm>

#include "simulated_host.h"

namespace sim {

namespace {

bool HasInk(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

bool IsOnScreenMethod(const std::string& method) {
  return method == "Default" || method == "NewDefault";
}

}  // namespace

bool SameMessage(const VisibleMessage& a, const VisibleMessage& b) {
  if (a.method != b.method || a.text != b.text) return false;
  return IsOnScreenMethod(a.method) ? a.rect == b.rect : a.since == b.since;
}

bool SameView(const Screen& a, const Screen& b) {
  if (a.messages.size() != b.messages.size()) return false;
  for (std::size_t i = 0; i < a.messages.size(); ++i) {
    const VisibleMessage& left = a.messages[i];
    const VisibleMessage& right = b.messages[i];
    if (left.method != right.method || left.text != right.text || !(left.rect == right.rect)) {
      return false;
    }
  }
  return true;
}

Screen LookAt(host::SimulatedHost& host, const GameUi& ui, double now, const Screen& previous) {
  Screen screen;
  for (const host::CanvasString& drawn : host.ScreenCanvas().Strings()) {
    // Blank text, or text scaled to nothing, leaves no mark.
    if (!HasInk(drawn.text) || !(drawn.size.X > 0.0f && drawn.size.Y > 0.0f)) continue;
    screen.messages.push_back(
        VisibleMessage{"Default", drawn.text,
                       Rect{drawn.position.X, drawn.position.Y, drawn.size.X, drawn.size.Y}, now});
  }
  const host::OverlayFrame& overlay = host.LastOverlay();
  if (overlay.visible) {
    // The text's own box, as for the other methods.
    const Rect box{overlay.boxX, overlay.boxY, overlay.boxWidth, overlay.boxHeight};
    screen.messages.push_back(VisibleMessage{"NewDefault", overlay.text, box, now});
  }
  for (const UiMessage& message : ui.Visible(now, host.Screen(), host.Interface().CanvasFont())) {
    const bool toast = message.kind == UiMessage::Kind::Toast;
    screen.messages.push_back(VisibleMessage{toast ? "Notification" : "Chat", message.text,
                                             message.rect, message.shownAt});
  }

  // One to one: of two alike, each keeps the time of its own first showing.
  std::vector<bool> taken(previous.messages.size(), false);
  for (VisibleMessage& message : screen.messages) {
    for (std::size_t i = 0; i < previous.messages.size(); ++i) {
      if (taken[i] || !SameMessage(message, previous.messages[i])) continue;
      message.since = previous.messages[i].since;
      taken[i] = true;
      break;
    }
  }
  std::stable_sort(
      screen.messages.begin(), screen.messages.end(),
      [](const VisibleMessage& a, const VisibleMessage& b) { return a.since < b.since; });
  return screen;
}

}  // namespace sim
