#pragma once

#include <string>
#include <system_error>

namespace host {

// The shortest text that reads back as exactly `value`, as std::to_chars
// writes it (fixed or scientific, whichever is shorter, fixed on a tie).
std::string ShortestText(float value);
std::string ShortestText(double value);

// A decimal number as std::from_chars reads one: `value` is set unless the
// text is no number; result_out_of_range when it is too large or too small
// for a double. `end` is where the number stops.
std::errc ReadDouble(const char* first, const char* last, double& value, const char*& end);

// The same from printf and strtod alone, which is what the page runs
// (its libc++ has only <charconv>'s integer half); here for the tests that
// hold them to <charconv> where both are.
std::string ShortestTextByPrintf(float value);
std::string ShortestTextByPrintf(double value);
std::errc ReadDoubleByStrtod(const char* first, const char* last, double& value, const char*& end);

}  // namespace host
