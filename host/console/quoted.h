#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Longest part of an input a message repeats back: enough to recognise it,
// short enough that a megabyte-long token or value does not flood the
// terminal.
constexpr std::size_t kQuotedPrefixBytes = 40;

// The length of the well-formed UTF-8 sequence at `at` (1 to 4 bytes, no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0 when the bytes
// there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Text as a terminal line may hold it: every control character and every
// byte that is not part of well-formed UTF-8 written out (\r, \n, \t,
// \xHH), so nothing an input holds can split the line, move the cursor or
// colour the terminal. Text already written out comes back unchanged.
std::string Printable(std::string_view text);

// A scenario's step as the timeline repeats it: its lines are written to be
// read there, so only a long one is cut.
constexpr std::size_t kEchoedStepBytes = 160;

// Text from an input (a file's line, a token, a value) as a message repeats
// it on its one line: Printable, and a text longer than `prefixBytes` cut
// there (never inside a UTF-8 sequence) as "its start..." (N bytes).
std::string Echoed(const std::string& text, std::size_t prefixBytes = kQuotedPrefixBytes);

// The same in single quotes: 'text', or 'its start...' (N bytes).
std::string Quoted(const std::string& text);

// ASCII letters in lower case, every other byte as it is: how the host
// compares names a player may type in any case (a plugin's, a page's file,
// a picture's ending).
std::string AsciiLowercase(std::string text);

}  // namespace host
