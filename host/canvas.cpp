#include "canvas.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace host {

namespace {

ImU32 ToImColor(LinearColor color) {
  auto channel = [](float value) {
    return static_cast<int>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
  };
  return IM_COL32(channel(color.R), channel(color.G), channel(color.B), channel(color.A));
}

}  // namespace

Vector2F Canvas::Measure(const std::string& text, float xScale, float yScale) const {
  if (!font_) return {};
  const ImVec2 size =
      font_->CalcTextSizeA(kBasePixels, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {size.x * xScale, size.y * yScale};
}

void Canvas::BeginFrame() { strings_.clear(); }

void Canvas::Paint(ImDrawList& drawList) const {
  if (!font_) return;
  for (const CanvasString& drawn : strings_) {
    // Text under one pixel high shows nothing legible, and a long one would
    // put more glyphs on the canvas than one draw list can index (65536
    // vertices): Dear ImGui asserts on that. Its own fonts stop at one pixel.
    const float pixels = kBasePixels * drawn.yScale;
    if (!(pixels >= 1.0f) || drawn.text.empty()) continue;
    drawList.AddText(font_, pixels, ImVec2(drawn.position.X, drawn.position.Y),
                     ToImColor(drawn.color), drawn.text.data(),
                     drawn.text.data() + drawn.text.size());
  }
}

Vector2 Canvas::GetSize() {
  record_("GetSize");
  return size_;
}

Vector2F Canvas::GetStringSize(const std::string& text, float xScale, float yScale) {
  record_("GetStringSize", {{"text", text},
                            {"xScale", double{xScale}},
                            {"yScale", double{yScale}}});
  return Measure(text, xScale, yScale);
}

void Canvas::SetColor(LinearColor color) {
  record_("SetColor", {{"R", double{color.R}},
                       {"G", double{color.G}},
                       {"B", double{color.B}},
                       {"A", double{color.A}}});
  color_ = color;
}

void Canvas::SetPosition(Vector2F position) {
  record_("SetPosition", {{"X", double{position.X}}, {"Y", double{position.Y}}});
  position_ = position;
}

void Canvas::DrawString(const std::string& text, float xScale, float yScale, bool dropShadow,
                        bool wrapText) {
  record_("DrawString", {{"text", text},
                         {"xScale", double{xScale}},
                         {"yScale", double{yScale}},
                         {"dropShadow", dropShadow},
                         {"wrapText", wrapText}});
  strings_.push_back(
      CanvasString{text, position_, color_, xScale, yScale, Measure(text, xScale, yScale)});
}

}  // namespace host
