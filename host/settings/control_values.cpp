#include "host/settings/control_values.h"

#include <cmath>
#include <sstream>

#include "host/console/numbers.h"

namespace host {

bool ParseControlRange(const std::string& text, float& low, float& high) {
  std::string spaced = text;
  for (char& c : spaced) {
    if (c == '(' || c == ')' || c == ',') c = ' ';
  }
  std::istringstream words(spaced);
  std::string first;
  std::string second;
  std::string more;
  if (!(words >> first >> second) || words >> more) return false;
  return ParseNumber(first, low) && ParseNumber(second, high) && std::isfinite(low) &&
         std::isfinite(high);
}

std::string ControlRangeText(float low, float high) {
  return "(" + FormatNumber(low) + ", " + FormatNumber(high) + ")";
}

}  // namespace host
