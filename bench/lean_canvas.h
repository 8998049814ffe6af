#pragma once

#include <cstddef>
#include <string>

#include "host/drawing/canvas.h"
#include "sdk/backends.h"

namespace bench {

// A game canvas that does only what a frame's canvas cannot avoid: it answers
// the size and measures text with the simulated host's TrueType font (the
// same measurement the simulated host makes), and keeps what it is told. It
// records nothing and copies nothing, so whatever a frame costs beyond it,
// and every allocation counted during a frame, is the caller's.
class LeanCanvas final : public sdk::CanvasBackend {
 public:
  LeanCanvas(const host::Canvas& measure, Vector2 size) : measure_(measure), size_(size) {}

  Vector2 GetSize() override { return size_; }
  Vector2F GetStringSize(const std::string& text, float xScale, float yScale) override {
    return measure_.Measure(text, xScale, yScale);
  }
  void SetColor(LinearColor color) override { color_ = color; }
  void SetPosition(Vector2F position) override { position_ = position; }
  void DrawString(const std::string& text, float xScale, float, bool, bool) override {
    ++strings_;
    drawnBytes_ += text.size();
    lastScale_ = xScale;
  }

  std::size_t Strings() const { return strings_; }
  Vector2F Position() const { return position_; }

 private:
  const host::Canvas& measure_;
  Vector2 size_;
  LinearColor color_;
  Vector2F position_;
  std::size_t strings_ = 0;
  std::size_t drawnBytes_ = 0;
  float lastScale_ = 0.0f;
};

}  // namespace bench
