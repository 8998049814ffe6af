#pragma once

// The interfaces a host implements behind the wrappers. The plugin only ever
// holds wrappers; each wrapper forwards to one of these, so the plugin never
// depends on how a host is built. Backends are owned by the host and outlive
// every wrapper the plugin holds during a call.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "value_types.h"

struct ImFont;
struct ImFontConfig;
typedef unsigned short ImWchar;

class CVarWrapper;
class CanvasWrapper;
class GameWrapper;
class GuiManagerWrapper;
class PlayerControllerWrapper;
class ServerWrapper;

namespace sdk {

class CVarBackend {
 public:
  virtual std::string getCVarName() const = 0;
  virtual std::string getStringValue() const = 0;
  virtual bool getBoolValue() const = 0;
  virtual float getFloatValue() const = 0;
  virtual int getIntValue() const = 0;
  virtual void setValue(int value) = 0;
  virtual void setValue(float value) = 0;
  virtual void setValue(const std::string& value) = 0;
  virtual void bindTo(std::shared_ptr<bool> cell) = 0;
  virtual void bindTo(std::shared_ptr<float> cell) = 0;
  virtual void bindTo(std::shared_ptr<std::string> cell) = 0;
  virtual void addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback) = 0;

 protected:
  ~CVarBackend() = default;
};

class CVarManagerBackend {
 public:
  virtual CVarBackend* registerCvar(const std::string& name, const std::string& defaultValue,
                                    const std::string& description, bool flagA, bool hasMin,
                                    float min, bool hasMax, float max, bool flagB) = 0;
  virtual CVarBackend* getCvar(const std::string& name) = 0;
  virtual void executeCommand(const std::string& command, bool log) = 0;

 protected:
  ~CVarManagerBackend() = default;
};

// One interface for every game object a host hands out; each kind answers the
// questions that make sense for it and the rest answer "nothing".
class ActorBackend {
 public:
  virtual ActorBackend* GetPRI() { return nullptr; }
  virtual bool IsSpectator() { return false; }
  virtual ActorBackend* GetPlaylist() { return nullptr; }
  virtual int GetPlaylistId() { return 0; }

 protected:
  ~ActorBackend() = default;
};

class CanvasBackend {
 public:
  virtual Vector2 GetSize() = 0;
  virtual Vector2F GetStringSize(const std::string& text, float xScale, float yScale) = 0;
  virtual void SetColor(LinearColor color) = 0;
  virtual void SetPosition(Vector2F position) = 0;
  virtual void DrawString(const std::string& text, float xScale, float yScale, bool dropShadow,
                          bool wrapText) = 0;

 protected:
  ~CanvasBackend() = default;
};

class GuiManagerBackend {
 public:
  virtual std::tuple<int, ImFont*> LoadFont(const std::string& fontName,
                                            const std::string& fileName, int pixelSize,
                                            const ImFontConfig* config,
                                            const ImWchar* glyphRanges) = 0;
  virtual ImFont* GetFont(const std::string& fontName) = 0;

 protected:
  ~GuiManagerBackend() = default;
};

class GameBackend {
 public:
  virtual void HookEventPost(const std::string& eventName,
                             std::function<void(std::string)> callback) = 0;
  virtual void SetTimeout(std::function<void(GameWrapper*)> callback, float seconds) = 0;
  virtual void Execute(std::function<void(GameWrapper*)> work) = 0;
  virtual void RegisterDrawable(std::function<void(CanvasWrapper)> callback) = 0;
  virtual void UnregisterDrawables() = 0;
  virtual std::filesystem::path GetDataFolder() = 0;
  virtual void LoadToastTexture(const std::string& name, const std::filesystem::path& path) = 0;
  virtual void Toast(const std::string& title, const std::string& text, const std::string& texture,
                     float timeout, std::uint8_t toastType, float width, float height) = 0;
  virtual void LogToChatbox(const std::string& text, const std::string& sender) = 0;
  virtual GuiManagerBackend* GetGUIManager() = 0;
  virtual bool IsInGame() = 0;
  virtual bool IsInOnlineGame() = 0;
  virtual bool IsInFreeplay() = 0;
  virtual bool IsInCustomTraining() = 0;
  virtual bool IsInReplay() = 0;
  virtual ActorBackend* GetPlayerController() = 0;
  virtual ActorBackend* GetCurrentGameState() = 0;

 protected:
  ~GameBackend() = default;
};

}  // namespace sdk
