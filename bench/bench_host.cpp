#include "bench_host.h"

#include <imgui.h>

namespace bench {

namespace {

constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;
constexpr float kFrameSeconds = 1.0f / 240.0f;

}  // namespace

// The GameWrapper backend: keeps drawables and timers, serves the GUI manager
// and answers every game query with "not in a game".
class BenchHost::Services final : public sdk::GameBackend {
 public:
  explicit Services(host::Gui& gui) : gui_(gui) {}

  void RunTimers() {
    std::vector<std::function<void(GameWrapper*)>> due;
    due.swap(timers_);
    for (auto& timer : due) timer(nullptr);
  }
  const std::vector<std::function<void(CanvasWrapper)>>& Drawables() const { return drawables_; }

  void HookEventPost(const std::string&, std::function<void(std::string)>) override {}
  void SetTimeout(std::function<void(GameWrapper*)> callback, float) override {
    timers_.push_back(std::move(callback));
  }
  // Everything runs on one thread here; handed-over work waits with the timers.
  void Execute(std::function<void(GameWrapper*)> work) override {
    timers_.push_back(std::move(work));
  }
  void RegisterDrawable(std::function<void(CanvasWrapper)> callback) override {
    drawables_.push_back(std::move(callback));
  }
  void UnregisterDrawables() override { drawables_.clear(); }
  std::filesystem::path GetDataFolder() override { return {}; }
  void LoadToastTexture(const std::string&, const std::filesystem::path&) override {}
  void Toast(const std::string&, const std::string&, const std::string&, float, std::uint8_t, float,
             float) override {}
  void LogToChatbox(const std::string&, const std::string&) override {}
  sdk::GuiManagerBackend* GetGUIManager() override { return &gui_; }
  bool IsInGame() override { return false; }
  bool IsInOnlineGame() override { return false; }
  bool IsInFreeplay() override { return false; }
  bool IsInCustomTraining() override { return false; }
  bool IsInReplay() override { return false; }
  sdk::ActorBackend* GetPlayerController() override { return nullptr; }
  sdk::ActorBackend* GetCurrentGameState() override { return nullptr; }

 private:
  host::Gui& gui_;
  std::vector<std::function<void(GameWrapper*)>> timers_;
  std::vector<std::function<void(CanvasWrapper)>> drawables_;
};

BenchHost::BenchHost()
    : record_(log_, clock_),
      console_(record_),
      gui_(record_, {}),
      measure_(record_),
      services_(std::make_unique<Services>(gui_)),
      plugin_(std::make_shared<Tallowmere>()) {
  measure_.SetFont(gui_.CanvasFont(), gui_.AtlasBuilds());
  plugin_->cvarManagerRef = std::make_shared<CVarManagerWrapper>(&console_);
  plugin_->gameWrapperRef = std::make_shared<GameWrapper>(services_.get());
  plugin_->onLoad();
  Window().AttachGuiContext(reinterpret_cast<std::uintptr_t>(gui_.Context()));
  // The ready timer: installs the "Default" method's drawable.
  services_->RunTimers();
  // The requested font joins the atlas at the next frame; the plugin finds it
  // on that frame and caches it.
  for (int frame = 0; frame < 3; ++frame) {
    BeginGuiFrame();
    Window().DrawOverlay();
    EndGuiFrame();
  }
}

BenchHost::~BenchHost() {
  plugin_->onUnload();
  plugin_.reset();
}

void BenchHost::Set(const std::string& name, const std::string& value) {
  console_.Execute(name + " " + value);
}

const std::function<void(CanvasWrapper)>& BenchHost::Drawable() const {
  return services_->Drawables().front();
}

void BenchHost::BeginGuiFrame() {
  gui_.BeginFrame(kWidth, kHeight, kFrameSeconds);
}
void BenchHost::EndGuiFrame() {
  gui_.EndFrame();
}
ImFont* BenchHost::OverlayFont() {
  return gui_.GetFont("Ubuntu-Bold-72");
}

BenchHost& SharedHost() {
  static BenchHost host;
  return host;
}

std::string MessageOfLength(std::size_t length) {
  static const std::string kWords = "Example text! Drink some water and check your posture. ";
  std::string message;
  while (message.size() < length) message += kWords;
  message.resize(length);
  return message;
}

}  // namespace bench
