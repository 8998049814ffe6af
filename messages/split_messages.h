#pragma once

#include <string_view>
#include <string>
#include <vector>

// Appends the comma-separated items of `text` to `list`, exactly as written:
// nothing is trimmed and an item may be empty, but a trailing comma (or an
// empty text) adds no empty item. There is no escape for a comma.
void SplitMessages(std::string_view text, std::vector<std::string>& list);
