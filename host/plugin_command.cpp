// The console's "plugin" command, as this host with its one plugin reads it.

#include <sstream>

#include "host/console/quoted.h"
#include "host/simulated_host.h"

namespace host {

SimulatedHost::PluginRequest SimulatedHost::ReadPluginCommand(const std::string& arguments) const {
  std::istringstream words(arguments);
  std::string action;
  std::string name;
  std::string more;
  words >> action >> name >> more;
  if ((action != "load" && action != "unload" && action != "reload") || !more.empty()) {
    return {"",
            "plugin takes load, unload or reload and the plugin's name, not " + Quoted(arguments)};
  }
  if (!name.empty() && AsciiLowercase(name) != PluginName()) {
    return {"", "no plugin " + Quoted(name) + " here; this host has " + PluginName() + " alone"};
  }
  if (action == "load" && IsLoaded()) return {"", "the plugin is loaded already"};
  if (action == "unload" && !IsLoaded()) return {"", "the plugin is not loaded"};
  return {action, ""};
}

// The console's "plugin load|unload|reload NAME", typed by the plugin or read
// from a config file, answers what it did, which may be nothing. This host
// has one plugin, named after its module file; the name may be left out.
std::string SimulatedHost::OnPluginCommand(const std::string& arguments) {
  const PluginRequest request = ReadPluginCommand(arguments);
  if (request.action.empty()) return request.answer;
  std::string said;
  if (request.action != "load" && IsLoaded()) {
    Unload();
    said = "plugin unloaded";
  }
  if (request.action == "unload") return said;
  std::string error;
  const std::string loaded = Load(error) ? "plugin loaded" : "cannot load the plugin: " + error;
  return said.empty() ? loaded : said + ", " + loaded;
}

// The module file's name without its extension and "lib", in lower case.
std::string SimulatedHost::PluginName() const {
  std::string name = options_.modulePath.stem().string();
  if (name.rfind("lib", 0) == 0) name.erase(0, 3);
  return AsciiLowercase(name);
}

}  // namespace host
