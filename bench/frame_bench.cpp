// The two per-frame renderers against their floors, with a message that fits
// the small-string buffer (13 characters) and one that does not (200).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "allocation_report.h"
#include "frame_paths.h"

namespace {

using bench::AllocationCount;

std::size_t MessageLength(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void MeasureCanvas(benchmark::State& state, bool floor) {
  bench::CanvasPath path(bench::SharedHost(), MessageLength(state), floor);
  const std::uint64_t before = AllocationCount();
  for (auto _ : state) path.DrawFrame();
  bench::ReportAllocations(state, AllocationCount() - before);
}

// Times the window's part of each frame by hand: starting and rendering the
// frame are the host's and would otherwise swamp the difference. A window
// this short is rarely preempted, but when it is the wait dwarfs it; the
// median of the frames, reported as "median_ns", is immune to that.
void MeasureOverlay(benchmark::State& state, bool floor) {
  using Clock = std::chrono::steady_clock;
  bench::OverlayPath path(bench::SharedHost(), MessageLength(state), floor);
  std::vector<double> frames;
  frames.reserve(static_cast<std::size_t>(state.max_iterations));
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    path.BeginFrame();
    const std::uint64_t before = AllocationCount();
    const Clock::time_point start = Clock::now();
    path.Draw();
    const Clock::time_point end = Clock::now();
    allocations += AllocationCount() - before;
    path.EndFrame();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    frames.push_back(seconds);
  }
  bench::ReportAllocations(state, allocations);
  if (!frames.empty()) {
    const auto middle = frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2);
    std::nth_element(frames.begin(), middle, frames.end());
    state.counters["median_ns"] = *middle * 1e9;
  }
}

void RenderCanvas(benchmark::State& state) {
  MeasureCanvas(state, false);
}
void RenderCanvas_Floor(benchmark::State& state) {
  MeasureCanvas(state, true);
}
void DrawOverlay(benchmark::State& state) {
  MeasureOverlay(state, false);
}
void DrawOverlay_Floor(benchmark::State& state) {
  MeasureOverlay(state, true);
}

}  // namespace

BENCHMARK(RenderCanvas)->ArgName("chars")->Arg(13)->Arg(200);
BENCHMARK(RenderCanvas_Floor)->ArgName("chars")->Arg(13)->Arg(200);
BENCHMARK(DrawOverlay)->ArgName("chars")->Arg(13)->Arg(200)->UseManualTime();
BENCHMARK(DrawOverlay_Floor)->ArgName("chars")->Arg(13)->Arg(200)->UseManualTime();
