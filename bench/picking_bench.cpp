// PickMessage for each pick method and pool, against returning a copy of one
// item. The lists are the defaults, whose items (16 to 19 characters) are
// longer than the small-string buffer, so every pick and the floor allocate
// once for the copy they return.

#include <benchmark/benchmark.h>

#include "allocation_report.h"
#include "bench_host.h"
#include "floors.h"

namespace {

using bench::AllocationCount;

void PickMessage(benchmark::State& state, const char* method, bool combined) {
  bench::BenchHost& host = bench::SharedHost();
  host.Set("pick_message_method", method);
  host.Set("combine_messages", combined ? "1" : "0");
  Tallowmere& plugin = host.Plugin();

  const std::uint64_t before = AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(plugin.PickMessage(0));
  bench::ReportAllocations(state, AllocationCount() - before);
}

void PickMessage_Floor(benchmark::State& state) {
  const std::vector<std::string>& list = bench::SharedHost().Plugin().goalMessages;

  const std::uint64_t before = AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(bench::CopyFirstItem(list));
  bench::ReportAllocations(state, AllocationCount() - before);
}

}  // namespace

// "other" stands for any text that names no method: the first item, always.
BENCHMARK_CAPTURE(PickMessage, Random_own, "Random", false);
BENCHMARK_CAPTURE(PickMessage, Indexed_own, "Indexed", false);
BENCHMARK_CAPTURE(PickMessage, other_own, "other", false);
BENCHMARK_CAPTURE(PickMessage, Random_combined, "Random", true);
BENCHMARK_CAPTURE(PickMessage, Indexed_combined, "Indexed", true);
BENCHMARK_CAPTURE(PickMessage, other_combined, "other", true);
BENCHMARK(PickMessage_Floor);
