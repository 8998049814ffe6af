// Splitting a 1 MiB list text into items, as a change of a list variable does
// (clear the list, then split), beside one memchr pass counting the commas.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_host.h"
#include "floors.h"
#include "messages/split_messages.h"
#include "paired.h"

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
  bench::MeasurePaired(
      state, 1,
      [&](std::int64_t passes) {
        return bench::TimeCalls(passes, [&] {
          list.clear();
          ::SplitMessages(text, list);
        });
      },
      [&](std::int64_t passes) {
        return bench::TimeCalls(passes,
                                [&] { benchmark::DoNotOptimize(bench::CountCommas(text)); });
      });
  state.counters["items"] = static_cast<double>(list.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

}  // namespace

// Short items fit the small-string buffer; long ones need a heap block each.
BENCHMARK(SplitMessages)->ArgName("item_chars")->Arg(10)->Arg(200)->UseManualTime();
