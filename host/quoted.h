#pragma once

#include <cstddef>
#include <string>

namespace host {

// Longest part of an input a message repeats back: enough to recognise it,
// short enough that a megabyte-long token or value does not flood the
// terminal.
constexpr std::size_t kQuotedPrefixBytes = 40;

// Every control character of `text` written out (\r, \n, \t, \xHH); the
// rest as it is.
std::string Escaped(const std::string& text);

// Text from an input (a file's line, a token, a value) as a message repeats
// it on its one line: every control character written out (\r, \n, \t,
// \xHH), so nothing a file holds can split the line or move the cursor, and
// a text longer than kQuotedPrefixBytes cut there (never inside a UTF-8
// sequence) as "its start..." (N bytes).
std::string Echoed(const std::string& text);

// The same in single quotes: 'text', or 'its start...' (N bytes).
std::string Quoted(const std::string& text);

}  // namespace host
