#include "split_messages.h"

#include <algorithm>
#include <cstring>

namespace {

// How many items `text` holds: one per comma, and one for a non-empty piece
// after the last.
std::size_t CountItems(const char* cursor, const char* const end) {
  std::size_t items = 0;
  while (cursor != end) {
    const void* comma = std::memchr(cursor, ',', static_cast<std::size_t>(end - cursor));
    ++items;
    if (!comma) break;
    cursor = static_cast<const char*>(comma) + 1;
  }
  return items;
}

}  // namespace

void SplitMessages(std::string_view text, std::vector<std::string>& list) {
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  // Room for every item at once: a long list would otherwise move all the
  // items made so far each time the list outgrew its storage. Still at
  // least doubling, so appending piece by piece stays linear.
  const std::size_t needed = list.size() + CountItems(cursor, end);
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
  while (cursor != end) {
    const void* comma = std::memchr(cursor, ',', static_cast<std::size_t>(end - cursor));
    const char* itemEnd = comma ? static_cast<const char*>(comma) : end;
    list.emplace_back(cursor, itemEnd);
    if (!comma) break;
    cursor = itemEnd + 1;
  }
}
