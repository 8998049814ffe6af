#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/canvas_wrapper.h"

// The least any implementation could do on each measured path: the same calls
// into the host, with arguments worked out beforehand and no plugin logic.
// They sit in their own file, as the plugin's code does, so the compiler can
// fold neither side into the benchmark loop.
namespace bench {

struct CanvasFloorArguments {
  std::string text;
  float scale = 1.0f;
  LinearColor color;
  Vector2F position;
};

// The five canvas calls of a frame, in their order.
void DrawCanvasFloor(CanvasWrapper canvas, const CanvasFloorArguments& arguments);

struct OverlayFloorArguments {
  ImFont* font = nullptr;  // already scaled
  ImVec2 position;
  const char* windowName = "";
  ImGuiWindowFlags flags = 0;
  std::string text;
};

// The same window with the same font, style and text, placed at a constant
// point: no copy, no measurement, no arithmetic.
void DrawOverlayFloor(const OverlayFloorArguments& arguments);

// What a pick cannot avoid: returning a copy of one item.
std::string CopyFirstItem(const std::vector<std::string>& list);

// What the "Random" method cannot avoid on top of that: the C library's rand.
// Not a floor with a goal; it shows what bounds that method.
std::string CopyRandomItem(const std::vector<std::string>& list);

// What a split cannot avoid: finding every comma, one memchr pass.
std::size_t CountCommas(std::string_view text);

}  // namespace bench
