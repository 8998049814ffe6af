#pragma once

// The plugin's names for the host interface, mapped onto the host's own SDK.
// Read this first when a name in the plugin is not the one the SDK uses.
//
//   the plugin says                    the host's SDK says
//   BakkesModPlugin::cvarManagerRef    BakkesModPlugin::cvarManager
//   BakkesModPlugin::gameWrapperRef    BakkesModPlugin::gameWrapper
//   DrawOverlay                        PluginWindow::Render
//   WindowName                         PluginWindow::GetMenuName
//   WindowTitle                        PluginWindow::GetMenuTitle
//   AttachGuiContext                   PluginWindow::SetImGuiContext
//   CapturesInput                      PluginWindow::ShouldBlockInput
//   IsOverlayActive                    PluginWindow::IsActiveOverlay
//   OnWindowOpen                       PluginWindow::OnOpen
//   OnWindowClose                      PluginWindow::OnClose
//   PluginExportRecord                 PluginInfo
//   kApiVersion                        BAKKESMOD_PLUGIN_API_VERSION
//   kPluginTypeFreeplay                PLUGINTYPE_FREEPLAY
//   PLUGIN_API                         BAKKESMOD_PLUGIN_EXPORT
//   PluginPointer (getPlugin's result) std::uintptr_t
//
// sdk/sdk_names.h is the same vocabulary for the stand-in; the two must name
// the same things. Included by pluginsdk.h, after the SDK's own headers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginwindow.h"

// The two handles. A field cannot be renamed without adding storage, and the
// host writes them at the base's own offsets, so the names are mapped by the
// preprocessor. Neither name occurs in the SDK or in Dear ImGui; both macros
// are defined after every SDK header, and only the plugin's code sees them.
#define cvarManagerRef cvarManager
#define gameWrapperRef gameWrapper

// How the entry points are marked for export.
#define PLUGIN_API BAKKESMOD_PLUGIN_EXPORT

namespace plugin_sdk {

// The window interface under the plugin's names. The host calls the eight
// operations of BakkesMod::Plugin::PluginWindow by their place in the virtual
// table; this class overrides exactly those eight, each forwarding to the
// plugin's operation of the same place, and adds the plugin's eight after
// them. So the host's table begins as the host expects, nothing is inserted
// before it, and the class holds no data.
class PluginWindow : public BakkesMod::Plugin::PluginWindow {
 public:
  virtual void DrawOverlay() = 0;
  virtual std::string WindowName() = 0;
  virtual std::string WindowTitle() = 0;
  // The host's ImGuiContext*, passed as an integer.
  virtual void AttachGuiContext(std::uintptr_t context) = 0;
  virtual bool CapturesInput() = 0;
  virtual bool IsOverlayActive() = 0;
  virtual void OnWindowOpen() = 0;
  virtual void OnWindowClose() = 0;

  void Render() final { DrawOverlay(); }
  std::string GetMenuName() final { return WindowName(); }
  std::string GetMenuTitle() final { return WindowTitle(); }
  void SetImGuiContext(std::uintptr_t context) final { AttachGuiContext(context); }
  bool ShouldBlockInput() final { return CapturesInput(); }
  bool IsActiveOverlay() final { return IsOverlayActive(); }
  void OnOpen() final { OnWindowOpen(); }
  void OnClose() final { OnWindowClose(); }

 protected:
  PluginWindow() = default;
  PluginWindow(const PluginWindow&) = default;
  PluginWindow& operator=(const PluginWindow&) = default;
  ~PluginWindow() = default;
};

// The description record and what goes into it. The record is the SDK's
// PluginInfo; its first field is 16 bits wide where ours is 32, which leaves
// the same bytes, since the rest of that word is padding and a record with
// static storage is zero-filled.
using PluginExportRecord = BakkesMod::Plugin::PluginInfo;
inline constexpr int kApiVersion = BAKKESMOD_PLUGIN_API_VERSION;
// The plugin was written and checked against the SDK of API version 95 (the
// commit .github/workflows/windows.yml checks out). The host loads only a
// plugin of its own version, and a new version may change what the names
// above stand for: move this only after reading the new SDK against them and
// passing scripts/check-host-sdk.sh on it.
static_assert(kApiVersion == 95, "the host's SDK is not of plugin API version 95");
inline constexpr unsigned long kPluginTypeFreeplay = PLUGINTYPE_FREEPLAY;

static_assert(sizeof(void*) == 8, "the record is laid out for 64-bit modules");
static_assert(sizeof(PluginExportRecord) == 64);
static_assert(offsetof(PluginExportRecord, fileName) == 8);
static_assert(offsetof(PluginExportRecord, className) == 16);
static_assert(offsetof(PluginExportRecord, pluginName) == 24);
static_assert(offsetof(PluginExportRecord, pluginVersion) == 32);
static_assert(offsetof(PluginExportRecord, pluginType) == 40);
static_assert(offsetof(PluginExportRecord, initializeFunc) == 48);
static_assert(offsetof(PluginExportRecord, delFunc) == 56);

// What getPlugin hands the host: the address of the module's shared owner,
// typed by the SDK as an integer.
using PluginPointer = std::uintptr_t;
inline PluginPointer ToPluginPointer(std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* owner) {
  return reinterpret_cast<std::uintptr_t>(owner);
}

}  // namespace plugin_sdk
