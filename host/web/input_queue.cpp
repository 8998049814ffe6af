#include "input_queue.h"

#include <imgui.h>

#include <algorithm>
#include <set>

namespace web {

void InputQueue::MouseMove(float x, float y) {
  Event event;
  event.kind = Kind::Move;
  event.x = x;
  event.y = y;
  events_.push_back(event);
}

void InputQueue::MouseButton(int button, bool down) {
  if (button < 0 || button >= 5) return;
  Event event;
  event.kind = Kind::Button;
  event.code = button;
  event.down = down;
  events_.push_back(event);
}

void InputQueue::Wheel(float steps) {
  Event event;
  event.kind = Kind::Wheel;
  event.y = steps;
  events_.push_back(event);
}

void InputQueue::Key(int key, bool down, bool ctrl, bool shift, bool alt) {
  if (key < 0 || key >= 512) return;
  Event event;
  event.kind = Kind::Key;
  event.code = key;
  event.down = down;
  event.ctrl = ctrl;
  event.shift = shift;
  event.alt = alt;
  events_.push_back(event);
}

void InputQueue::Characters(const std::string& text) {
  Event event;
  event.kind = Kind::Characters;
  event.text = text;
  events_.push_back(event);
}

void InputQueue::ApplyOneFrame(ImGuiIO& io) {
  std::set<int> buttons;
  std::set<int> keys;
  std::size_t taken = 0;
  for (; taken < events_.size(); ++taken) {
    const Event& event = events_[taken];
    if (event.kind == Kind::Button) {
      if (!buttons.insert(event.code).second) break;
      io.MouseDown[event.code] = event.down;
    } else if (event.kind == Kind::Key) {
      if (!keys.insert(event.code).second) break;
      io.KeysDown[event.code] = event.down;
      io.KeyCtrl = event.ctrl;
      io.KeyShift = event.shift;
      io.KeyAlt = event.alt;
    } else if (event.kind == Kind::Move) {
      io.MousePos = ImVec2(event.x, event.y);
    } else if (event.kind == Kind::Wheel) {
      io.MouseWheel += event.y;
    } else {
      io.AddInputCharactersUTF8(event.text.c_str());
    }
  }
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace web
