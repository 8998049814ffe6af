#include "frame_paths.h"

namespace bench {

namespace {

// The plugin's window flags, as a number: the floor must not borrow them from
// the code it is measured against.
constexpr ImGuiWindowFlags kOverlayFlags = 791275;

// The default layout: the floors draw where the plugin draws, since what is
// off screen costs less to draw.
constexpr float kScale = 5.0f;
constexpr float kPositionX = 0.5f;
constexpr float kPositionY = 0.37f;
constexpr float kAnchor = 0.5f;

}  // namespace

CanvasPath::CanvasPath(BenchHost& host, std::size_t messageLength, bool floor)
    : host_(host), canvas_(host.MakeCanvas()), drawable_(&host.Drawable()) {
  const std::string message = MessageOfLength(messageLength);
  if (floor) {
    const Vector2F size = canvas_.GetStringSize(message, kScale, kScale);
    floorArguments_.text = message;
    floorArguments_.scale = kScale;
    floorArguments_.color = {255.0f, 255.0f, 255.0f, 255.0f};
    floorArguments_.position = {1920.0f * kPositionX - kAnchor * size.X,
                                1080.0f * kPositionY - kAnchor * size.Y};
    floorDrawable_ = [this](CanvasWrapper canvas) { DrawCanvasFloor(canvas, floorArguments_); };
    drawable_ = &floorDrawable_;
  } else {
    host_.Plugin().currentMessage = message;
  }
}

CanvasPath::~CanvasPath() {
  host_.Plugin().currentMessage.clear();
}

OverlayPath::OverlayPath(BenchHost& host, std::size_t messageLength, bool floor)
    : host_(host), floor_(floor) {
  const std::string message = MessageOfLength(messageLength);
  if (floor) {
    ImFont* font = host.OverlayFont();
    font->Scale = kScale * (2.0f / 9.0f);
    host.BeginGuiFrame();
    ImGui::PushFont(font);
    const ImVec2 size = ImGui::CalcTextSize(message.data(), message.data() + message.size());
    ImGui::PopFont();
    host.EndGuiFrame();
    floorArguments_.font = font;
    floorArguments_.position =
        ImVec2(1920.0f * kPositionX - kAnchor * size.x, 1080.0f * kPositionY - kAnchor * size.y);
    floorArguments_.windowName = "tallowmere";
    floorArguments_.flags = kOverlayFlags;
    floorArguments_.text = message;
  } else {
    host_.Plugin().currentMessage = message;
  }
}

OverlayPath::~OverlayPath() {
  host_.Plugin().currentMessage.clear();
}

}  // namespace bench
