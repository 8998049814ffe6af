#pragma once

#include <string>
#include <vector>

#include "game_ui.h"

namespace host {
class SimulatedHost;
}

namespace sim {

// A message the player can see, by the display method that put it there.
struct VisibleMessage {
  std::string method;  // "Default", "NewDefault", "Notification" or "Chat"
  std::string text;
  Rect rect;  // in screen pixels
  double since = 0.0;
};

// Everything visible at one moment, in the order it appeared.
struct Screen {
  std::vector<VisibleMessage> messages;
};

// Whether two screens look the same to the player.
bool SameView(const Screen& a, const Screen& b);
// Whether two entries are the same message staying on screen; an on-screen
// text that moves counts as a new one.
bool SameMessage(const VisibleMessage& a, const VisibleMessage& b);

// What the player sees now: the canvas text and the overlay window of the
// last frame drawn, and the toasts and chat lines showing at `now`. Messages
// also on `previous` keep their `since`.
Screen LookAt(host::SimulatedHost& host, const GameUi& ui, double now, const Screen& previous);

}  // namespace sim
