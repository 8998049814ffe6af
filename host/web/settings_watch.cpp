#include "settings_watch.h"

namespace web {

bool SettingsWatch::Look(const host::Console& console) {
  const host::Console::Stamp stamp = console.PluginSettingsStamp();
  if (looked_ && stamp == stamp_) return false;
  stamp_ = stamp;
  std::string values;
  for (const host::ConsoleVariable* variable : console.Variables()) {
    if (!variable->ownedByPlugin()) continue;
    // A NUL cannot be typed into a name: the pairs cannot run into each other.
    values += variable->registration().name;
    values += '\0';
    values += std::to_string(variable->text().size());
    values += '\0';
    values += variable->text();
  }
  if (looked_ && values == values_) return false;
  looked_ = true;
  values_ = std::move(values);
  ++changes_;
  return true;
}

}  // namespace web
