// Floating-point numbers to text and back, by the standard's <charconv>
// where the standard library has it. The page's library (Emscripten 3.1.6's
// libc++) has only the integer half, so there the same results are built
// from printf and strtod: the shortest digits that read back exactly, then
// the shorter of the two forms.
#include "host/console/shortest_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

template <typename Number>
Number ReadBack(const char* text);
template <>
float ReadBack<float>(const char* text) {
  return std::strtof(text, nullptr);
}
template <>
double ReadBack<double>(const char* text) {
  return std::strtod(text, nullptr);
}

template <typename Number>
std::string Shortest(Number value, int mostDigits) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const std::string sign = value < 0 ? "-" : "";
  char buffer[64];
  int precision = 1;
  for (; precision < mostDigits; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    if (ReadBack<Number>(buffer) == value) break;
  }
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1,
                static_cast<double>(std::fabs(value)));
  // "d.ddde+XX": the digits, and the exponent.
  const std::string written = buffer;
  const std::size_t e = written.find('e');
  std::string digits = written.substr(0, 1) + (e > 2 ? written.substr(2, e - 2) : "");
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(written.c_str() + e + 1);
  const int count = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  scientific += exponentText;

  std::string fixed;
  if (exponent >= 0) {
    if (count <= exponent + 1) {
      // A whole number is written with all of its own digits, as printf's
      // %.0f writes it (90282311680, not 90282310000): the same length.
      std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(std::fabs(value)));
      fixed = buffer;
    } else {
      fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
              digits.substr(static_cast<std::size_t>(exponent + 1));
    }
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace

std::string ShortestTextByPrintf(float value) {
  return Shortest(value, 9);
}
std::string ShortestTextByPrintf(double value) {
  return Shortest(value, 17);
}

std::errc ReadDoubleByStrtod(const char* first, const char* last, double& value, const char*& end) {
  end = first;
  // from_chars takes no blanks and no plus sign before the number.
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+') {
    return std::errc::invalid_argument;
  }
  const std::string text(first, last);
  char* stop = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &stop);
  if (stop == text.c_str()) return std::errc::invalid_argument;
  end = first + (stop - text.c_str());
  if (errno == ERANGE) return std::errc::result_out_of_range;
  value = read;
  return std::errc();
}

#if defined(__EMSCRIPTEN__)

std::string ShortestText(float value) {
  return ShortestTextByPrintf(value);
}
std::string ShortestText(double value) {
  return ShortestTextByPrintf(value);
}
std::errc ReadDouble(const char* first, const char* last, double& value, const char*& end) {
  return ReadDoubleByStrtod(first, last, value, end);
}

#else

std::string ShortestText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::errc ReadDouble(const char* first, const char* last, double& value, const char*& end) {
  const auto result = std::from_chars(first, last, value);
  end = result.ptr;
  return result.ec;
}

#endif

}  // namespace host
