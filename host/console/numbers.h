#pragma once

#include <string>

namespace host {

// How the host writes a number: the shortest text that reads back as the
// same float ("0.37", "10", "-0", "inf"). The console stores a clamped value
// in this form, and the settings page types its sliders' values in it.
std::string FormatNumber(float value);

// A number as a player types it, wherever the host takes one: the console,
// the settings page's controls and its .set files. The whole text must be
// the number, with blanks (spaces, tabs) allowed at either end. strtof reads
// it, so exponents, hexadecimal, "inf" and "nan" are numbers too: what a
// caller does not take (a NaN, an infinite slider end) it refuses itself.
bool ParseNumber(const std::string& text, float& number);

// A position or size in pixels as the timeline writes it: to a tenth, without
// a trailing ".0" ("359", "1.6", never "-0").
std::string FormatPixels(float value);

}  // namespace host
