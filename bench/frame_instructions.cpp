// Counts the instructions of each per-frame path, which stay the same from
// run to run on a shared machine where times do not. Meant to run under
//   valgrind --tool=callgrind --collect-atstart=no
// Only the measured call of each frame is collected; each path's frames are
// dumped under the path's name, and bench/run.sh divides each dump's total by
// the frame count this program prints.

#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>

#include "frame_paths.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kFrames = 1000;

template <typename Before, typename Draw, typename After>
void Count(const std::string& name, Before before, Draw draw, After after) {
  for (int frame = 0; frame < kWarmUpFrames; ++frame) {
    before();
    draw();
    after();
  }
  CALLGRIND_ZERO_STATS;
  for (int frame = 0; frame < kFrames; ++frame) {
    before();
    CALLGRIND_TOGGLE_COLLECT;
    draw();
    CALLGRIND_TOGGLE_COLLECT;
    after();
  }
  CALLGRIND_DUMP_STATS_AT(name.c_str());
  std::printf("%s %d\n", name.c_str(), kFrames);
}

}  // namespace

int main() {
  bench::BenchHost& host = bench::SharedHost();
  const auto nothing = [] {};
  for (const std::size_t length : {std::size_t{13}, std::size_t{200}}) {
    const std::string suffix = "/chars:" + std::to_string(length);
    for (const bool floor : {false, true}) {
      const std::string name = floor ? "_Floor" : "";
      bench::CanvasPath canvas(host, length, floor);
      Count(
          "RenderCanvas" + name + suffix, nothing, [&canvas] { canvas.DrawFrame(); }, nothing);
    }
    for (const bool floor : {false, true}) {
      const std::string name = floor ? "_Floor" : "";
      bench::OverlayPath overlay(host, length, floor);
      Count(
          "DrawOverlay" + name + suffix, [&overlay] { overlay.BeginFrame(); },
          [&overlay] { overlay.Draw(); }, [&overlay] { overlay.EndFrame(); });
    }
  }
  return 0;
}
