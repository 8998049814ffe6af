#pragma once

#include <cstddef>
#include <functional>

#include "bench_host.h"
#include "floors.h"
#include "lean_canvas.h"

namespace bench {

// One canvas frame as the host runs it: a held drawable called with the
// frame's canvas. The drawable is the plugin's own, or one that runs the
// floor; either way the host's side of the call is the same.
class CanvasPath {
 public:
  CanvasPath(BenchHost& host, std::size_t messageLength, bool floor);
  ~CanvasPath();
  CanvasPath(const CanvasPath&) = delete;
  CanvasPath& operator=(const CanvasPath&) = delete;

  void DrawFrame() { (*drawable_)(CanvasWrapper(&canvas_)); }

 private:
  BenchHost& host_;
  LeanCanvas canvas_;
  CanvasFloorArguments floorArguments_;
  std::function<void(CanvasWrapper)> floorDrawable_;
  const std::function<void(CanvasWrapper)>* drawable_;
};

// The overlay window's part of a Dear ImGui frame: the plugin's DrawOverlay,
// called through the window interface, or the floor's window. Starting and
// rendering the frame are the host's and are kept apart, so a measurement can
// leave them out.
class OverlayPath {
 public:
  OverlayPath(BenchHost& host, std::size_t messageLength, bool floor);
  ~OverlayPath();
  OverlayPath(const OverlayPath&) = delete;
  OverlayPath& operator=(const OverlayPath&) = delete;

  void BeginFrame() { host_.BeginGuiFrame(); }
  void Draw() {
    if (floor_) {
      DrawOverlayFloor(floorArguments_);
    } else {
      host_.Window().DrawOverlay();
    }
  }
  void EndFrame() { host_.EndGuiFrame(); }

 private:
  BenchHost& host_;
  bool floor_;
  OverlayFloorArguments floorArguments_;
};

}  // namespace bench
