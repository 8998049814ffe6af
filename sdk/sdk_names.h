#pragma once

// The plugin's names for the host interface, as this stand-in spells them.
//
// The plugin is written in one vocabulary: the handles `cvarManagerRef` and
// `gameWrapperRef`, the window operations `DrawOverlay` to `OnWindowClose`,
// the record `PluginExportRecord`, and the few names below. This stand-in
// uses that vocabulary itself, so here everything is an alias.
// hostsdk/sdk_names.h maps the same names onto the host's own SDK; a name
// added here needs its twin there.

#include <cstdint>
#include <memory>

#include "bakkesmod_plugin.h"
#include "export.h"
#include "export_record.h"
#include "plugin_window.h"

namespace plugin_sdk {

// The window interface the plugin implements: the host's eight operations, in
// the host's order, under the plugin's names.
using PluginWindow = BakkesMod::Plugin::PluginWindow;

// The description record and what goes into it. Exports are marked
// PLUGIN_API (export.h).
using PluginExportRecord = BakkesMod::Plugin::PluginExportRecord;
inline constexpr std::int32_t kApiVersion = BakkesMod::Plugin::kApiVersion;
inline constexpr std::int32_t kPluginTypeFreeplay = 1;

// What getPlugin hands the host: the address of the module's shared owner.
using PluginPointer = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>*;
inline PluginPointer ToPluginPointer(std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* owner) {
  return owner;
}

}  // namespace plugin_sdk
