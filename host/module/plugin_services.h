#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/drawing/canvas.h"
#include "host/drawing/gui.h"
#include "host/game/game_state.h"
#include "host/timeline/clock.h"
#include "host/timeline/recorder.h"
#include "sdk/game_wrapper.h"

namespace host {

struct ToastShown {
  double time = 0.0;
  std::string title;
  std::string text;
  std::string texture;
  float seconds = 0.0f;
  int toastType = 0;
  float width = 0.0f;
  float height = 0.0f;
  bool notificationsEnabled = false;  // a toast only shows while they are on
};

struct ChatLine {
  double time = 0.0;
  std::string text;
  std::string sender;
};

struct TextureLoad {
  std::string name;
  std::filesystem::path path;
  bool found = false;
};

// What the host does for one loaded plugin behind its GameWrapper: hooks,
// timers, drawables, work handed to the game thread, toasts, chat and the
// game queries. Everything the plugin hands over here is dropped by Release,
// before the module goes away.
class PluginServices final : public sdk::GameBackend {
 public:
  PluginServices(Recorder& record, Clock& clock, GameState& game, Gui& gui,
                 std::filesystem::path dataFolder, int owner);

  // Set once the plugin's GameWrapper exists: timers hand it back.
  void SetGameWrapper(GameWrapper* wrapper) { wrapper_ = wrapper; }
  // Whether toasts show: the host's notifications setting.
  void SetNotificationsQuery(std::function<bool()> query) { notifications_ = std::move(query); }

  // Runs the hooks of one game function, in the order they were hooked.
  void Fire(const std::string& eventName);
  // Runs every drawable with the frame's canvas.
  void Draw(Canvas& canvas);
  // The game thread's tick: runs the work handed over with Execute so far,
  // in the order it came. Work handed over meanwhile waits for the next tick.
  // Returns how many pieces of work it ran.
  std::size_t RunHandedOver();
  std::size_t HandedOverCount() const;
  void Release(bool keepPendingTimers = false);

  std::size_t DrawableCount() const { return drawables_.size(); }
  std::size_t HookCount() const;
  const std::vector<ToastShown>& Toasts() const { return toasts_; }
  const std::vector<ChatLine>& Chat() const { return chat_; }
  const std::vector<TextureLoad>& Textures() const { return textures_; }
  // Forgets the toasts and chat lines handed over so far, for a host that
  // has taken them into its own interface and would otherwise keep every
  // one of a long run.
  void ForgetShown() {
    toasts_.clear();
    chat_.clear();
  }

  void HookEventPost(const std::string& eventName,
                     std::function<void(std::string)> callback) override;
  void SetTimeout(std::function<void(GameWrapper*)> callback, float seconds) override;
  // From any thread: the render thread hands work over while the game runs.
  void Execute(std::function<void(GameWrapper*)> work) override;
  void RegisterDrawable(std::function<void(CanvasWrapper)> callback) override;
  void UnregisterDrawables() override;
  std::filesystem::path GetDataFolder() override;
  void LoadToastTexture(const std::string& name, const std::filesystem::path& path) override;
  void Toast(const std::string& title, const std::string& text, const std::string& texture,
             float timeout, std::uint8_t toastType, float width, float height) override;
  void LogToChatbox(const std::string& text, const std::string& sender) override;
  sdk::GuiManagerBackend* GetGUIManager() override;
  bool IsInGame() override;
  bool IsInOnlineGame() override;
  bool IsInFreeplay() override;
  bool IsInCustomTraining() override;
  bool IsInReplay() override;
  sdk::ActorBackend* GetPlayerController() override;
  sdk::ActorBackend* GetCurrentGameState() override;

 private:
  Recorder& record_;
  Clock& clock_;
  GameState& game_;
  Gui& gui_;
  std::filesystem::path dataFolder_;
  int owner_;
  GameWrapper* wrapper_ = nullptr;
  std::function<bool()> notifications_;
  std::map<std::string, std::vector<std::function<void(std::string)>>> hooks_;
  std::vector<std::function<void(CanvasWrapper)>> drawables_;
  mutable std::mutex handedOverLock_;
  std::vector<std::function<void(GameWrapper*)>> handedOver_;
  std::vector<ToastShown> toasts_;
  std::vector<ChatLine> chat_;
  std::vector<TextureLoad> textures_;
};

}  // namespace host
