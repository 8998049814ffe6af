#include "split_messages.h"

#include <cstring>

void SplitMessages(std::string_view text, std::vector<std::string>& list) {
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  while (cursor != end) {
    const void* comma = std::memchr(cursor, ',', static_cast<std::size_t>(end - cursor));
    const char* itemEnd = comma ? static_cast<const char*>(comma) : end;
    list.emplace_back(cursor, itemEnd);
    if (!comma) break;
    cursor = itemEnd + 1;
  }
}
