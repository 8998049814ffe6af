#include "host/console/numbers.h"

#include <cstdio>
#include <cstdlib>

#include "host/console/shortest_number.h"

namespace host {

std::string FormatNumber(float value) {
  return ShortestText(value);
}

bool ParseNumber(const std::string& text, float& number) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t");
  const char* const begin = text.c_str() + first;
  // strtof passes over blanks of its own kind (a newline among them), which
  // are not the number's: the text must start with the number itself.
  if (*begin == '\n' || *begin == '\r' || *begin == '\v' || *begin == '\f') return false;
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  if (end == begin || end != text.c_str() + last + 1) return false;
  number = value;
  return true;
}

std::string FormatPixels(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text == "-0" ? "0" : text;
}

}  // namespace host
