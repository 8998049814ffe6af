#include "paired.h"

namespace bench {

double Median(std::vector<double>& values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double ClockOverheadSeconds() {
  std::vector<double> samples(10000);
  for (double& sample : samples) {
    const BenchClock::time_point start = BenchClock::now();
    const BenchClock::time_point stop = BenchClock::now();
    sample = std::chrono::duration<double>(stop - start).count();
  }
  return Median(samples);
}

}  // namespace bench
