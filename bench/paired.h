#pragma once

// Measures a path and its floor in the same loop, block by block, taking
// turns which goes first. On a shared machine another process slows both
// alike, so the ratio of each pair of blocks holds steady while the times
// themselves wander; the reported ratio is the median of those pairs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "allocation_counter.h"

namespace bench {

using BenchClock = std::chrono::steady_clock;

// One block of calls: how long they took and how many heap blocks they took.
struct Sample {
  double seconds = 0.0;
  std::uint64_t allocations = 0;
};

// Times `calls` calls back to back.
template <typename Call>
Sample TimeCalls(std::int64_t calls, Call&& call) {
  const std::uint64_t before = AllocationCount();
  const BenchClock::time_point start = BenchClock::now();
  for (std::int64_t i = 0; i < calls; ++i) call();
  const BenchClock::time_point end = BenchClock::now();
  return {std::chrono::duration<double>(end - start).count(), AllocationCount() - before};
}

// What reading the clock twice costs, to take off calls timed one by one.
double ClockOverheadSeconds();

// Times only `draw` in each of `frames` frames; `begin` and `end` run around
// it untimed. For calls too long to batch, timed one by one.
template <typename Begin, typename Draw, typename End>
Sample TimeFrameParts(std::int64_t frames, Begin&& begin, Draw&& draw, End&& end) {
  static const double overhead = ClockOverheadSeconds();
  Sample sample;
  for (std::int64_t i = 0; i < frames; ++i) {
    begin();
    const std::uint64_t before = AllocationCount();
    const BenchClock::time_point start = BenchClock::now();
    draw();
    const BenchClock::time_point stop = BenchClock::now();
    sample.allocations += AllocationCount() - before;
    end();
    sample.seconds += std::max(0.0, std::chrono::duration<double>(stop - start).count() - overhead);
  }
  return sample;
}

double Median(std::vector<double>& values);

// Runs `path(block)` and `floor(block)` in turns, each returning a Sample of
// `block` calls. The benchmark's time is the path's (register it with
// UseManualTime); the counters are the medians per call ("median_ns",
// "floor_ns"), the median ratio of the pairs ("ratio") and heap allocations
// per call ("allocs", "floor_allocs").
template <typename Path, typename Floor>
void MeasurePaired(benchmark::State& state, std::int64_t block, Path&& path, Floor&& floor) {
  std::vector<double> pathSeconds;
  std::vector<double> floorSeconds;
  std::vector<double> ratios;
  std::uint64_t pathAllocations = 0;
  std::uint64_t floorAllocations = 0;
  bool floorFirst = false;
  while (state.KeepRunningBatch(block)) {
    Sample pathSample;
    Sample floorSample;
    if (floorFirst) {
      floorSample = floor(block);
      pathSample = path(block);
    } else {
      pathSample = path(block);
      floorSample = floor(block);
    }
    floorFirst = !floorFirst;
    state.SetIterationTime(pathSample.seconds);
    pathSeconds.push_back(pathSample.seconds);
    floorSeconds.push_back(floorSample.seconds);
    if (floorSample.seconds > 0.0) ratios.push_back(pathSample.seconds / floorSample.seconds);
    pathAllocations += pathSample.allocations;
    floorAllocations += floorSample.allocations;
  }
  const double calls = static_cast<double>(state.iterations());
  const double perCall = 1e9 / static_cast<double>(block);
  state.counters["median_ns"] = Median(pathSeconds) * perCall;
  state.counters["floor_ns"] = Median(floorSeconds) * perCall;
  state.counters["ratio"] = Median(ratios);
  state.counters["allocs"] = static_cast<double>(pathAllocations) / calls;
  state.counters["floor_allocs"] = static_cast<double>(floorAllocations) / calls;
}

}  // namespace bench
