#pragma once

#include <cstdint>
#include <string>

namespace BakkesMod::Plugin {

// A window in the host's Dear ImGui interface. The host calls these by their
// position in the table, so their order must never change. There is no
// virtual destructor: the host never deletes through this interface.
class PluginWindow {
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

 protected:
  ~PluginWindow() = default;
};

}  // namespace BakkesMod::Plugin
