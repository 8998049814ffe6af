#pragma once

#include <string>
#include <vector>

struct ImGuiIO;

namespace web {

// The player's mouse and keys between the page's frames. Dear ImGui 1.75
// reads the state of each button and key once a frame, so a click whose
// press and release come between two frames would be lost: each frame takes
// the events in order up to the first that would change a button or key a
// second time, and the rest wait for the next frame.
class InputQueue {
 public:
  void MouseMove(float x, float y);
  void MouseButton(int button, bool down);
  void Wheel(float steps);
  void Key(int key, bool down, bool ctrl, bool shift, bool alt);
  // Typed text, UTF-8.
  void Characters(const std::string& text);
  void Clear() { events_.clear(); }

  // Gives `io` this frame's share of the events.
  void ApplyOneFrame(ImGuiIO& io);

 private:
  enum class Kind { Move, Button, Wheel, Key, Characters };
  struct Event {
    Kind kind = Kind::Move;
    float x = 0, y = 0;
    int code = 0;
    bool down = false, ctrl = false, shift = false, alt = false;
    std::string text;
  };
  std::vector<Event> events_;
};

}  // namespace web
