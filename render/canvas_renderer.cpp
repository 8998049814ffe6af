// The "Default" method: white text on the game canvas, sized by the canvas
// height so it takes the same share of the screen at every resolution.

#include "plugin/tallowmere.h"

namespace {

// The height at which `message_scale` is the canvas text scale itself.
constexpr float kReferenceHeight = 1080.0f;

}  // namespace

// Keeps nothing between frames: a new text or setting shows on the next one.
void Tallowmere::RenderCanvas(CanvasWrapper canvas) {
  const Vector2 size = canvas.GetSize();
  const float width = static_cast<float>(size.X);
  const float height = static_cast<float>(size.Y);
  const float textScale = height * *messageScale / kReferenceHeight;

  const Vector2F measured = canvas.GetStringSize(currentMessage, textScale, textScale);
  // Both named: the host's SDK overloads SetPosition for whole and fractional
  // pixels, and its LinearColor is built by a constructor, not a constant.
  canvas.SetColor(LinearColor{255.0f, 255.0f, 255.0f, 255.0f});
  canvas.SetPosition(Vector2F{width * *messagePositionX - *messageAnchorX * measured.X,
                              height * *messagePositionY - *messageAnchorY * measured.Y});
  canvas.DrawString(currentMessage, textScale, textScale, true, false);
}
