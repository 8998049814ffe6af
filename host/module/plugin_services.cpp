#include "host/module/plugin_services.h"

#include <system_error>

namespace host {

PluginServices::PluginServices(Recorder& record, Clock& clock, GameState& game, Gui& gui,
                               std::filesystem::path dataFolder, int owner)
    : record_(record),
      clock_(clock),
      game_(game),
      gui_(gui),
      dataFolder_(std::move(dataFolder)),
      owner_(owner) {}

void PluginServices::Fire(const std::string& eventName) {
  auto found = hooks_.find(eventName);
  if (found == hooks_.end()) return;
  // A copy: a hook may hook more events while it runs.
  const auto hooks = found->second;
  for (const auto& hook : hooks) hook(eventName);
}

void PluginServices::Draw(Canvas& canvas) {
  const auto drawables = drawables_;
  for (const auto& drawable : drawables) drawable(CanvasWrapper(&canvas));
}

std::size_t PluginServices::RunHandedOver() {
  std::vector<std::function<void(GameWrapper*)>> work;
  {
    const std::lock_guard<std::mutex> lock(handedOverLock_);
    work.swap(handedOver_);
  }
  for (const auto& piece : work) piece(wrapper_);
  return work.size();
}

std::size_t PluginServices::HandedOverCount() const {
  const std::lock_guard<std::mutex> lock(handedOverLock_);
  return handedOver_.size();
}

void PluginServices::Release(bool keepPendingTimers) {
  hooks_.clear();
  drawables_.clear();
  if (keepPendingTimers) return;
  clock_.Drop(owner_);
  const std::lock_guard<std::mutex> lock(handedOverLock_);
  handedOver_.clear();
}

std::size_t PluginServices::HookCount() const {
  std::size_t count = 0;
  for (const auto& [name, hooks] : hooks_) count += hooks.size();
  return count;
}

void PluginServices::HookEventPost(const std::string& eventName,
                                   std::function<void(std::string)> callback) {
  record_("HookEventPost", {{"eventName", eventName}});
  if (callback) hooks_[eventName].push_back(std::move(callback));
}

void PluginServices::SetTimeout(std::function<void(GameWrapper*)> callback, float seconds) {
  record_("SetTimeout", {{"seconds", double{seconds}}});
  if (!callback) return;
  clock_.Arm(seconds, owner_, [this, callback = std::move(callback)] { callback(wrapper_); });
}

void PluginServices::Execute(std::function<void(GameWrapper*)> work) {
  record_("Execute");
  if (!work) return;
  const std::lock_guard<std::mutex> lock(handedOverLock_);
  handedOver_.push_back(std::move(work));
}

void PluginServices::RegisterDrawable(std::function<void(CanvasWrapper)> callback) {
  record_("RegisterDrawable");
  if (callback) drawables_.push_back(std::move(callback));
}

void PluginServices::UnregisterDrawables() {
  record_("UnregisterDrawables");
  drawables_.clear();
}

std::filesystem::path PluginServices::GetDataFolder() {
  record_("GetDataFolder");
  return dataFolder_;
}

void PluginServices::LoadToastTexture(const std::string& name, const std::filesystem::path& path) {
  record_("LoadToastTexture", {{"name", name}, {"path", path.generic_string()}});
  std::error_code error;
  textures_.push_back(TextureLoad{name, path, std::filesystem::is_regular_file(path, error)});
}

void PluginServices::Toast(const std::string& title, const std::string& text,
                           const std::string& texture, float timeout, std::uint8_t toastType,
                           float width, float height) {
  record_("Toast", {{"title", title},
                    {"text", text},
                    {"texture", texture},
                    {"timeout", double{timeout}},
                    {"toastType", std::int64_t{toastType}},
                    {"width", double{width}},
                    {"height", double{height}}});
  toasts_.push_back(ToastShown{clock_.Now(), title, text, texture, timeout, toastType, width,
                               height, notifications_ ? notifications_() : true});
}

void PluginServices::LogToChatbox(const std::string& text, const std::string& sender) {
  record_("LogToChatbox", {{"text", text}, {"sender", sender}});
  chat_.push_back(ChatLine{clock_.Now(), text, sender});
}

sdk::GuiManagerBackend* PluginServices::GetGUIManager() {
  record_("GetGUIManager");
  return &gui_;
}

bool PluginServices::IsInGame() {
  record_("IsInGame");
  return game_.IsInGame();
}

bool PluginServices::IsInOnlineGame() {
  record_("IsInOnlineGame");
  return game_.IsInOnlineGame();
}

bool PluginServices::IsInFreeplay() {
  record_("IsInFreeplay");
  return game_.IsInFreeplay();
}

bool PluginServices::IsInCustomTraining() {
  record_("IsInCustomTraining");
  return game_.IsInCustomTraining();
}

bool PluginServices::IsInReplay() {
  record_("IsInReplay");
  return game_.IsInReplay();
}

sdk::ActorBackend* PluginServices::GetPlayerController() {
  record_("GetPlayerController");
  return game_.PlayerController();
}

sdk::ActorBackend* PluginServices::GetCurrentGameState() {
  record_("GetCurrentGameState");
  return game_.CurrentGameState();
}

}  // namespace host
