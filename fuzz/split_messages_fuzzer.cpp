// Splits any byte string into messages and checks the result against what a
// message list text means: joining the items with commas gives the text back
// (less one trailing comma), no item holds a comma, and there is one item
// per comma, plus one for a non-empty piece after the last comma.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "messages/split_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The split appends and never clears: what the list held stays in front.
  const std::string kept = "kept,as it was";
  std::vector<std::string> list{kept};
  SplitMessages(text, list);
  FUZZ_CHECK(!list.empty() && list.front() == kept);
  const std::vector<std::string> items(list.begin() + 1, list.end());

  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(items[i].find(',') == std::string::npos);
    if (i > 0) joined += ',';
    joined += items[i];
  }

  const auto commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
  const bool trailingComma = !text.empty() && text.back() == ',';
  if (trailingComma) {
    FUZZ_CHECK(joined + ',' == text);
    FUZZ_CHECK(items.size() == commas);
  } else {
    FUZZ_CHECK(joined == text);
    FUZZ_CHECK(items.size() == (text.empty() ? 0 : commas + 1));
  }
  return 0;
}
