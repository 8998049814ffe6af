// A plugin-like source that needs <algorithm> for std::sort, and also
// includes <functional>, through which libstdc++ declares std::sort anyway:
// without its own include it still compiles with g++ here, and fails with
// MSVC's library. tests/include_check/run.sh drops that include.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

std::vector<std::string> SortedNames(
    std::vector<std::string> names,
    const std::function<bool(const std::string&, const std::string&)>& before) {
  std::sort(names.begin(), names.end(), before);
  return names;
}
