// The module's boundary with the host: the description record, the factory
// and the release function. Everything behind them is ordinary C++.

#include <cstring>
#include <memory>
#include <new>

#include "tallowmere.h"
#include "version.h"

using BakkesMod::Plugin::BakkesModPlugin;
using plugin_sdk::PluginExportRecord;

namespace {

// The module's share of the one plugin object. The host keeps shares of its
// own, so the object may outlive deleteMe.
std::shared_ptr<BakkesModPlugin> pluginSingleton;

// The object is zero-filled before construction, so a field the constructor
// leaves alone reads as zero, whatever the compiler would otherwise leave.
std::shared_ptr<Tallowmere> CreateZeroFilled() {
  void* memory = ::operator new(sizeof(Tallowmere));
  std::memset(memory, 0, sizeof(Tallowmere));
  auto* plugin = new (memory) Tallowmere();
  return std::shared_ptr<Tallowmere>(plugin, [](Tallowmere* doomed) {
    doomed->~Tallowmere();
    ::operator delete(doomed);
  });
}

}  // namespace

extern "C" {

PLUGIN_API plugin_sdk::PluginPointer getPlugin() {
  if (!pluginSingleton) pluginSingleton = CreateZeroFilled();
  return plugin_sdk::ToPluginPointer(&pluginSingleton);
}

PLUGIN_API void deleteMe() {
  pluginSingleton.reset();
}

PLUGIN_API extern const PluginExportRecord exports;
// clang-format off
const PluginExportRecord exports = {
    plugin_sdk::kApiVersion,
    "plugin/tallowmere.cpp",
    "Tallowmere",
    "Tallowmere",
    TALLOWMERE_VERSION,
    plugin_sdk::kPluginTypeFreeplay,
    &getPlugin,
    &deleteMe,
};
// clang-format on

}  // extern "C"
