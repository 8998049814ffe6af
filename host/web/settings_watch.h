#pragma once

#include <cstdint>
#include <string>

#include "host/console/console.h"

namespace web {

// Tells the page when the plugin's settings change, however they were
// changed (the settings window, a scenario's console line, a config loaded):
// a gallery made before is then out of date. A value stored again as it was
// is no change, and neither is one changed and put back between two looks
// (a preview tries each method and restores the player's).
class SettingsWatch {
 public:
  // Looks at the plugin's settings now: true when they differ from the last
  // look (the first look is a change). Compares values only when the
  // console's stamp has moved, so a frame without a store costs no copy.
  bool Look(const host::Console& console);
  // How many changes the looks have seen.
  std::uint64_t Changes() const { return changes_; }

 private:
  bool looked_ = false;
  host::Console::Stamp stamp_;
  // Every plugin variable's name and value, as last seen.
  std::string values_;
  std::uint64_t changes_ = 0;
};

}  // namespace web
