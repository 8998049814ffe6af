#include "method_labels.h"

#include "host/settings/settings_file.h"
#include "host/simulated_host.h"

namespace sim {

std::string MethodLabel(host::SimulatedHost& host, const std::string& method) {
  for (const host::SettingsPage& page : host.Settings().Pages()) {
    for (const host::SettingsItem& item : page.items) {
      if (item.kind != host::SettingsKind::Combo || item.cvar != "display_message_method") continue;
      for (const host::ComboOption& option : item.options) {
        if (option.value == method) return option.label;
      }
    }
  }
  return method;
}

}  // namespace sim
