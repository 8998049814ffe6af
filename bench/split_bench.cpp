// Splitting a 1 MiB list text into items, as a change of a list variable does
// (clear the list, then split), against one memchr pass counting the commas.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_report.h"
#include "bench_host.h"
#include "floors.h"
#include "messages/split_messages.h"

namespace {

constexpr std::size_t kTextBytes = 1 << 20;

// Items of one length, comma-separated, up to 1 MiB.
std::string ListText(std::size_t itemLength) {
  const std::string item = bench::MessageOfLength(itemLength);
  std::string text;
  text.reserve(kTextBytes + item.size() + 1);
  while (text.size() + item.size() + 1 <= kTextBytes) {
    text += item;
    text += ',';
  }
  text.resize(kTextBytes, 'x');
  return text;
}

void SplitMessages(benchmark::State& state) {
  const std::string text = ListText(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string> list;
  std::size_t items = 0;

  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    list.clear();
    ::SplitMessages(text, list);
    items += list.size();
  }
  bench::ReportAllocations(state, bench::AllocationCount() - before);
  state.counters["items"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void SplitMessages_Floor(benchmark::State& state) {
  const std::string text = ListText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bench::CountCommas(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

// Short items fit the small-string buffer; long ones need a heap block each.
BENCHMARK(SplitMessages)->ArgName("item_chars")->Arg(10)->Arg(200);
BENCHMARK(SplitMessages_Floor)->ArgName("item_chars")->Arg(10)->Arg(200);
