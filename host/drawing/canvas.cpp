#include "host/drawing/canvas.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <utility>

namespace host {

namespace {

ImU32 ToImColor(LinearColor color) {
  auto channel = [](float value) {
    return static_cast<int>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
  };
  return IM_COL32(channel(color.R), channel(color.G), channel(color.B), channel(color.A));
}

// Dear ImGui indexes one call's glyphs with 16 bits: more than 16384 glyphs
// on screen from one call overflow them, and it aborts. Small text across a
// wide canvas can have that many, so a text longer than this is painted line
// by line, and a long line in pieces, each where the text before it ends.
constexpr std::size_t kMaxBytesPerPiece = 16000;

void PaintText(ImDrawList& drawList, ImFont* font, float pixels, ImVec2 origin, ImU32 color,
               const std::string& text) {
  if (text.size() <= kMaxBytesPerPiece) {
    drawList.AddText(font, pixels, origin, color, text.data(), text.data() + text.size());
    return;
  }
  const float right = drawList.GetClipRectMax().x;
  const float bottom = drawList.GetClipRectMax().y;
  const float top = drawList.GetClipRectMin().y;
  const char* line = text.data();
  const char* const end = line + text.size();
  for (float y = origin.y; y <= bottom; y += pixels) {
    const void* newline = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
    const char* lineEnd = newline ? static_cast<const char*>(newline) : end;
    float x = origin.x;
    // Glyphs only move right along a line: past the clip rectangle's right
    // edge nothing more of it shows.
    for (const char* piece = line; y + pixels >= top && piece < lineEnd && x <= right;) {
      const char* pieceEnd = lineEnd;
      if (static_cast<std::size_t>(lineEnd - piece) > kMaxBytesPerPiece) {
        pieceEnd = piece + kMaxBytesPerPiece;
        // Never inside a UTF-8 sequence: both halves would draw a wrong glyph.
        while (pieceEnd > piece && (static_cast<unsigned char>(*pieceEnd) & 0xC0) == 0x80) {
          --pieceEnd;
        }
        if (pieceEnd == piece) pieceEnd = piece + kMaxBytesPerPiece;
      }
      drawList.AddText(font, pixels, ImVec2(x, y), color, piece, pieceEnd);
      if (pieceEnd != lineEnd) x += font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, piece, pieceEnd).x;
      piece = pieceEnd;
    }
    if (!newline) break;
    line = lineEnd + 1;
  }
}

}  // namespace

Vector2F Canvas::Measure(const std::string& text, float xScale, float yScale) const {
  if (!font_) return {};
  if (!measured_.valid || measured_.text != text) {
    const ImVec2 size =
        font_->CalcTextSizeA(kBasePixels, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    measured_.text.assign(text);
    measured_.width = size.x;
    measured_.height = size.y;
    measured_.valid = true;
  }
  return {measured_.width * xScale, measured_.height * yScale};
}

void Canvas::PrepareText(const std::string& text) {
  if (textHook_) textHook_(text);
}

void Canvas::BeginFrame() {
  for (CanvasString& drawn : strings_) spareTexts_.push_back(std::move(drawn.text));
  strings_.clear();
}

void Canvas::Paint(ImDrawList& drawList, ImFont* font, const std::vector<CanvasString>& strings) {
  if (!font) return;
  for (const CanvasString& drawn : strings) {
    // Text under one pixel high shows nothing legible, and a long one would
    // put more glyphs on the canvas than one draw list can index (65536
    // vertices): Dear ImGui asserts on that. Its own fonts stop at one pixel.
    const float pixels = kBasePixels * drawn.yScale;
    if (!(pixels >= 1.0f) || drawn.text.empty()) continue;
    const ImVec2 origin(drawn.position.X, drawn.position.Y);
    if (drawn.dropShadow) {
      // As the game's canvas draws it: the text in black, as opaque as the
      // text, one pixel right of and below it.
      LinearColor shadow{0.0f, 0.0f, 0.0f, drawn.color.A};
      PaintText(drawList, font, pixels, ImVec2(origin.x + 1.0f, origin.y + 1.0f), ToImColor(shadow),
                drawn.text);
    }
    PaintText(drawList, font, pixels, origin, ToImColor(drawn.color), drawn.text);
  }
}

Vector2 Canvas::GetSize() {
  record_("GetSize");
  return size_;
}

Vector2F Canvas::GetStringSize(const std::string& text, float xScale, float yScale) {
  if (record_.Keeping()) {
    record_("GetStringSize",
            {{"text", text}, {"xScale", double{xScale}}, {"yScale", double{yScale}}});
  } else {
    record_("GetStringSize");
  }
  PrepareText(text);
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
  if (record_.Keeping()) {
    record_("DrawString", {{"text", text},
                           {"xScale", double{xScale}},
                           {"yScale", double{yScale}},
                           {"dropShadow", dropShadow},
                           {"wrapText", wrapText}});
  } else {
    record_("DrawString");
  }
  PrepareText(text);
  std::string copy;
  if (!spareTexts_.empty()) {
    copy = std::move(spareTexts_.back());
    spareTexts_.pop_back();
  }
  copy.assign(text);
  strings_.push_back(CanvasString{std::move(copy), position_, color_, xScale, yScale,
                                  Measure(text, xScale, yScale), dropShadow});
}

}  // namespace host
