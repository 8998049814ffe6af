// Operating the window's controls as a player would, for scenarios and
// tests: what a click, a tick or typing into a control would send.

#include <algorithm>
#include <cmath>
#include <string>

#include "host/console/numbers.h"
#include "host/settings/control_values.h"
#include "host/settings/settings_window.h"

namespace host {

namespace {

// What a player can operate, as against text, separators and the like.
bool IsControl(SettingsKind kind) {
  switch (kind) {
    case SettingsKind::Button:
    case SettingsKind::Checkbox:
    case SettingsKind::FloatRange:
    case SettingsKind::IntRange:
    case SettingsKind::FloatSlider:
    case SettingsKind::IntSlider:
    case SettingsKind::Combo:
    case SettingsKind::TextBox:
    case SettingsKind::ColourEdit:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SettingsWindow::Operate(const std::string& label, bool hasValue, const std::string& value,
                             const ShownValues& values, ConsoleLineQueue& changes,
                             std::string& error) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const SettingsItem* found = nullptr;
  for (const SettingsPage& page : pages_) {
    for (const SettingsItem& item : page.items) {
      if (!IsControl(item.kind) || item.label != label) continue;
      if (found) {
        error = "more than one control is labelled \"" + label + "\"";
        return false;
      }
      found = &item;
    }
  }
  if (!found) {
    error = "no control labelled \"" + label + "\" on the settings pages";
    return false;
  }
  const SettingsItem& item = *found;
  if (!IsLive(item, values)) {
    error = "\"" + label + "\" is greyed out";
    return false;
  }
  if (item.kind == SettingsKind::Button) {
    if (hasValue) {
      error = "\"" + label + "\" is a button: press it without a value";
      return false;
    }
    changes.Push(ChangeLine(item, std::string()));
    return true;
  }
  if (item.kind == SettingsKind::ColourEdit) {
    error = "\"" + label + "\" is a colour edit, which this host does not support";
    return false;
  }
  if (!hasValue) {
    error = "\"" + label + "\" needs a value";
    return false;
  }
  float number = 0.0f;
  switch (item.kind) {
    case SettingsKind::Checkbox:
      if (value == "1" || value == "on") {
        changes.Push(ChangeLine(item, "1"));
      } else if (value == "0" || value == "off") {
        changes.Push(ChangeLine(item, "0"));
      } else {
        error = "\"" + label + "\" is a checkbox: 1 or on ticks it, 0 or off unticks it";
        return false;
      }
      return true;
    case SettingsKind::Combo:
      for (const ComboOption& option : item.options) {
        if (option.label == value) {
          changes.Push(ChangeLine(item, option.value));
          return true;
        }
      }
      error = "\"" + label + "\" has no entry \"" + value + "\" (it has";
      for (const ComboOption& option : item.options) error += " \"" + option.label + "\"";
      error += ")";
      return false;
    case SettingsKind::FloatSlider:
      // A NaN is no place on a slider; an infinity is past its end.
      if (!ParseNumber(value, number) || std::isnan(number)) break;
      // A slider goes no further than its ends.
      changes.Push(ChangeLine(item, FormatNumber(std::clamp(number, item.min, item.max))));
      return true;
    case SettingsKind::IntSlider:
      if (!ParseNumber(value, number) || std::isnan(number)) break;
      changes.Push(
          ChangeLine(item, std::to_string(static_cast<long>(std::lround(std::clamp(
                               std::round(number), std::ceil(item.min), std::floor(item.max)))))));
      return true;
    case SettingsKind::FloatRange:
    case SettingsKind::IntRange: {
      float low = 0.0f;
      float high = 0.0f;
      if (!ParseControlRange(value, low, high)) break;
      if (item.kind == SettingsKind::IntRange) {
        low = std::round(low);
        high = std::round(high);
      }
      low = std::clamp(low, item.min, item.max);
      high = std::clamp(high, low, item.max);
      changes.Push(ChangeLine(item, ControlRangeText(low, high)));
      return true;
    }
    case SettingsKind::TextBox:
      changes.Push(ChangeLine(item, value));
      return true;
    default:
      break;
  }
  error = "\"" + label + "\" takes a number" +
          (item.kind == SettingsKind::FloatRange || item.kind == SettingsKind::IntRange
               ? std::string(" pair, such as (0.2, 0.8)")
               : std::string()) +
          ", not \"" + value + "\"";
  return false;
}

}  // namespace host
