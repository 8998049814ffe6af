#pragma once

// The text of a range control's value, which both drawing the settings
// window and operating it read and write.

#include <string>

namespace host {

// A range value, "(LOW, HIGH)"; the parentheses and the comma may be blanks.
// False unless both numbers are there and finite.
bool ParseControlRange(const std::string& text, float& low, float& high);
// "(LOW, HIGH)", as the window writes a range back.
std::string ControlRangeText(float low, float high);

}  // namespace host
