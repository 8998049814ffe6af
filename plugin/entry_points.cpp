// The module's boundary with the host: the description record, the factory
// and the release function. Everything behind them is ordinary C++.

#include <cstring>
#include <memory>
#include <new>

#include "tallowmere.h"
#include "version.h"

using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginExportRecord;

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

PLUGIN_API std::shared_ptr<BakkesModPlugin>* getPlugin() {
  if (!pluginSingleton) pluginSingleton = CreateZeroFilled();
  return &pluginSingleton;
}

PLUGIN_API void deleteMe() { pluginSingleton.reset(); }

PLUGIN_API extern const PluginExportRecord exports;
const PluginExportRecord exports = {
    BakkesMod::Plugin::kApiVersion,
    "plugin/tallowmere.cpp",
    "Tallowmere",
    "Tallowmere",
    TALLOWMERE_VERSION,
    1,
    &getPlugin,
    &deleteMe,
};

}  // extern "C"
