// PickMessage for each pick method and pool, beside returning a copy of one
// item. The lists are the defaults, whose items (16 to 19 characters) are
// longer than the small-string buffer, so every pick and the floor allocate
// once for the copy they return.

#include <benchmark/benchmark.h>

#include "bench_host.h"
#include "floors.h"
#include "paired.h"

namespace {

constexpr std::int64_t kBlock = 256;

void PickMessage(benchmark::State& state, const char* method, bool combined) {
  bench::BenchHost& host = bench::SharedHost();
  host.Set("pick_message_method", method);
  host.Set("combine_messages", combined ? "1" : "0");
  Tallowmere& plugin = host.Plugin();
  const std::vector<std::string>& list = plugin.goalMessages;
  bench::MeasurePaired(
      state, kBlock,
      [&plugin](std::int64_t calls) {
        return bench::TimeCalls(calls, [&] { benchmark::DoNotOptimize(plugin.PickMessage(0)); });
      },
      [&list](std::int64_t calls) {
        return bench::TimeCalls(calls,
                                [&] { benchmark::DoNotOptimize(bench::CopyFirstItem(list)); });
      });
}

// Not a goal: the C library's rand and a copy, beside the copy alone. "Random"
// can come no closer to the floor than this.
void RandAndCopy(benchmark::State& state) {
  const std::vector<std::string>& list = bench::SharedHost().Plugin().goalMessages;
  bench::MeasurePaired(
      state, kBlock,
      [&list](std::int64_t calls) {
        return bench::TimeCalls(calls,
                                [&] { benchmark::DoNotOptimize(bench::CopyRandomItem(list)); });
      },
      [&list](std::int64_t calls) {
        return bench::TimeCalls(calls,
                                [&] { benchmark::DoNotOptimize(bench::CopyFirstItem(list)); });
      });
}

}  // namespace

// "other" stands for any text that names no method: the first item, always.
BENCHMARK_CAPTURE(PickMessage, Random_own, "Random", false)->UseManualTime();
BENCHMARK_CAPTURE(PickMessage, Indexed_own, "Indexed", false)->UseManualTime();
BENCHMARK_CAPTURE(PickMessage, other_own, "other", false)->UseManualTime();
BENCHMARK_CAPTURE(PickMessage, Random_combined, "Random", true)->UseManualTime();
BENCHMARK_CAPTURE(PickMessage, Indexed_combined, "Indexed", true)->UseManualTime();
BENCHMARK_CAPTURE(PickMessage, other_combined, "other", true)->UseManualTime();
BENCHMARK(RandAndCopy)->UseManualTime();
