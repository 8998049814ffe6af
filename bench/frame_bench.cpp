// The two per-frame renderers, each beside its floor, with a message that
// fits the small-string buffer (13 characters) and one that does not (200).

#include <benchmark/benchmark.h>

#include "frame_paths.h"
#include "paired.h"

namespace {

std::size_t MessageLength(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// Frames are cheap enough to time in blocks.
constexpr std::int64_t kCanvasBlock = 256;
// Each overlay frame is timed on its own, inside a real Dear ImGui frame whose
// start and rendering are the host's and stay outside the measurement.
constexpr std::int64_t kOverlayBlock = 16;

void RenderCanvas(benchmark::State& state) {
  bench::CanvasPath plugin(bench::SharedHost(), MessageLength(state), false);
  bench::CanvasPath floor(bench::SharedHost(), MessageLength(state), true);
  bench::MeasurePaired(
      state, kCanvasBlock,
      [&plugin](std::int64_t calls) {
        return bench::TimeCalls(calls, [&] { plugin.DrawFrame(); });
      },
      [&floor](std::int64_t calls) { return bench::TimeCalls(calls, [&] { floor.DrawFrame(); }); });
}

bench::Sample TimeOverlay(bench::OverlayPath& path, std::int64_t frames) {
  return bench::TimeFrameParts(
      frames, [&path] { path.BeginFrame(); }, [&path] { path.Draw(); },
      [&path] { path.EndFrame(); });
}

void DrawOverlay(benchmark::State& state) {
  bench::OverlayPath plugin(bench::SharedHost(), MessageLength(state), false);
  bench::OverlayPath floor(bench::SharedHost(), MessageLength(state), true);
  bench::MeasurePaired(
      state, kOverlayBlock, [&plugin](std::int64_t frames) { return TimeOverlay(plugin, frames); },
      [&floor](std::int64_t frames) { return TimeOverlay(floor, frames); });
}

}  // namespace

BENCHMARK(RenderCanvas)->ArgName("chars")->Arg(13)->Arg(200)->UseManualTime();
BENCHMARK(DrawOverlay)->ArgName("chars")->Arg(13)->Arg(200)->UseManualTime();
