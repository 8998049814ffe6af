#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"

namespace bench {

// Reports heap allocations per iteration as the counter "allocs".
inline void ReportAllocations(benchmark::State& state, std::uint64_t allocations) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

}  // namespace bench
