// The plugin's life in the host: opening the module, creating the plugin and
// handing it the host's services; onUnload and everything it registered let
// go of, the module closed last; its window opened and closed.

#include <cstdint>

#include "host/simulated_host.h"

namespace host {

bool SimulatedHost::Load(std::string& error) {
  if (IsLoaded()) {
    error = "a plugin is loaded already";
    return false;
  }
  CloseModule();
  module_ = PluginModule::Open(options_.modulePath, error);
  if (!module_) return false;
  plugin_ = module_->CreatePlugin();
  if (!plugin_) {
    error = "the factory returned no plugin";
    module_.reset();
    return false;
  }

  firedSinceLoad_.clear();
  firedCount_ = 0;
  loadedAt_ = clock_.Now();
  services_ =
      std::make_unique<PluginServices>(record_, clock_, game_, gui_, options_.dataFolder, ++loads_);
  gameWrapper_ = std::make_shared<GameWrapper>(services_.get());
  cvarManager_ = std::make_shared<CVarManagerWrapper>(&console_);
  services_->SetGameWrapper(gameWrapper_.get());
  services_->SetNotificationsQuery([this] {
    ConsoleVariable* notifications = console_.Find(kNotificationsCvar);
    return notifications && notifications->flag();
  });

  plugin_->cvarManagerRef = cvarManager_;
  plugin_->gameWrapperRef = gameWrapper_;
  plugin_->onLoad();

  window_ = dynamic_cast<BakkesMod::Plugin::PluginWindow*>(plugin_.get());
  if (window_) {
    windowName_ = window_->WindowName();
    OnGuiSide(
        [this] { window_->AttachGuiContext(reinterpret_cast<std::uintptr_t>(gui_.Context())); });
  }
  // Pages name the plugin's variables, which exist from now on.
  RefreshSettings();
  return true;
}

void SimulatedHost::ReleasePlugin(bool keepPendingTimers) {
  // The GUI side lets go of the window before the plugin may go away.
  OnGuiSide([this] { guiInput_.window = nullptr; });
  firedSinceLoad_.clear();
  plugin_->onUnload();
  if (windowOpen_ && window_) window_->OnWindowClose();
  windowOpen_ = false;
  window_ = nullptr;
  services_->Release(keepPendingTimers);
  console_.DropPluginVariables();
  plugin_.reset();
  module_->DeleteMe();
}

void SimulatedHost::Unload() {
  if (!IsLoaded()) return;
  ReleasePlugin(false);
  CloseModule();
}

void SimulatedHost::UnloadKeepingTimers() {
  if (IsLoaded()) ReleasePlugin(true);
}

void SimulatedHost::CloseModule() {
  if (plugin_) return;
  if (services_) services_->Release(false);
  services_.reset();
  gameWrapper_.reset();
  cvarManager_.reset();
  module_.reset();
}

void SimulatedHost::OnMenuCommand(bool open, const std::string& name) {
  if (!window_ || name != windowName_ || open == windowOpen_) return;
  windowOpen_ = open;
  if (open) {
    window_->OnWindowOpen();
  } else {
    window_->OnWindowClose();
  }
}

}  // namespace host
