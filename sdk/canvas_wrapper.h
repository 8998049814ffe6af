#pragma once

#include <string>

#include "backends.h"
#include "value_types.h"

// The frame's canvas, handed to drawables once per rendered frame.
class CanvasWrapper {
 public:
  explicit CanvasWrapper(sdk::CanvasBackend* backend) : backend_(backend) {}

  Vector2 GetSize() { return backend_ ? backend_->GetSize() : Vector2{}; }
  Vector2F GetStringSize(std::string text, float xScale = 1.0f, float yScale = 1.0f) {
    return backend_ ? backend_->GetStringSize(text, xScale, yScale) : Vector2F{};
  }
  void SetColor(LinearColor color) {
    if (backend_) backend_->SetColor(color);
  }
  void SetPosition(Vector2F position) {
    if (backend_) backend_->SetPosition(position);
  }
  void DrawString(std::string text, float xScale = 1.0f, float yScale = 1.0f,
                  bool dropShadow = false, bool wrapText = false) {
    if (backend_) backend_->DrawString(text, xScale, yScale, dropShadow, wrapText);
  }

 private:
  sdk::CanvasBackend* backend_ = nullptr;
};
