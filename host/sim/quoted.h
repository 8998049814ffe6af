#pragma once

#include <string>

namespace sim {

// Longest part of an input a message repeats back: enough to recognise it,
// short enough that a megabyte-long token does not flood the terminal.
constexpr std::size_t kQuotedPrefixBytes = 40;

// 'text' in single quotes; a longer text is cut after kQuotedPrefixBytes
// (never inside a UTF-8 sequence) and shown as 'its start...' (N bytes).
std::string Quoted(const std::string& text);

}  // namespace sim
