#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "actor_wrappers.h"
#include "backends.h"
#include "canvas_wrapper.h"
#include "gui_manager_wrapper.h"

// The game as the plugin sees it: events, timers, drawing and game state.
class GameWrapper {
 public:
  explicit GameWrapper(sdk::GameBackend* backend) : backend_(backend) {}

  // The callback runs after every run of the named game function.
  void HookEventPost(const std::string& eventName, std::function<void(std::string)> callback) {
    if (backend_) backend_->HookEventPost(eventName, std::move(callback));
  }
  // Runs the callback once, after the delay.
  void SetTimeout(std::function<void(GameWrapper*)> callback, float seconds) {
    if (backend_) backend_->SetTimeout(std::move(callback), seconds);
  }
  // Runs the callback on the game thread at its next tick, after the work
  // handed over before it. Callable from any thread: this is how work from
  // another thread reaches the game.
  void Execute(std::function<void(GameWrapper*)> theLambda) {
    if (backend_) backend_->Execute(std::move(theLambda));
  }
  // Runs the callback with the frame's canvas on every rendered frame.
  void RegisterDrawable(std::function<void(CanvasWrapper)> callback) {
    if (backend_) backend_->RegisterDrawable(std::move(callback));
  }
  void UnregisterDrawables() {
    if (backend_) backend_->UnregisterDrawables();
  }

  std::filesystem::path GetDataFolder() {
    return backend_ ? backend_->GetDataFolder() : std::filesystem::path();
  }
  void LoadToastTexture(std::string name, std::filesystem::path path) {
    if (backend_) backend_->LoadToastTexture(name, path);
  }
  void Toast(std::string title, std::string text, std::string texture, float timeout,
             std::uint8_t toastType, float width, float height) {
    if (backend_) backend_->Toast(title, text, texture, timeout, toastType, width, height);
  }
  void LogToChatbox(std::string text, std::string sender) {
    if (backend_) backend_->LogToChatbox(text, sender);
  }
  GuiManagerWrapper GetGUIManager() {
    return GuiManagerWrapper(backend_ ? backend_->GetGUIManager() : nullptr);
  }

  bool IsInGame() { return backend_ && backend_->IsInGame(); }
  bool IsInOnlineGame() { return backend_ && backend_->IsInOnlineGame(); }
  bool IsInFreeplay() { return backend_ && backend_->IsInFreeplay(); }
  bool IsInCustomTraining() { return backend_ && backend_->IsInCustomTraining(); }
  bool IsInReplay() { return backend_ && backend_->IsInReplay(); }

  PlayerControllerWrapper GetPlayerController() {
    return PlayerControllerWrapper(backend_ ? backend_->GetPlayerController() : nullptr);
  }
  ServerWrapper GetCurrentGameState() {
    return ServerWrapper(backend_ ? backend_->GetCurrentGameState() : nullptr);
  }

 private:
  sdk::GameBackend* backend_ = nullptr;
};
