#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace sim {

// A JSON string literal. Invalid UTF-8 bytes become U+FFFD, so every line
// stays valid JSON whatever bytes a message holds.
std::string JsonString(const std::string& text);

// The shortest text that reads back as the same number; a value that came
// from a 32-bit float is written as that float ("0.37", not
// "0.37000000476837158"). Infinities and NaN, which JSON lacks, become null.
std::string JsonNumber(double value);

// Whole-number time stamps stay short: 3, 3.25, 3.016666.
std::string JsonTime(double seconds);

std::string JsonValue(const std::variant<std::string, double, std::int64_t, bool>& value);

}  // namespace sim
