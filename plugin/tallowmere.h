#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pluginsdk.h"

struct ImFont;

// The plugin: wellness messages shown when a goal is scored or a match ends.
// All state lives here as plain fields. The host calls in from two threads:
// events, timers, typed console changes and the canvas run on the game
// thread, the overlay window is drawn on the render thread, and the host's
// settings window sets variables there too. What the two share is listed
// beside `messageLock`; a change callback's work is handed to the game
// thread (game_thread.h); everything else belongs to one thread alone.
//
// The third base only gives closures handed to the host a weak reference:
// a timer that fires after the object is gone must find nothing to touch.
class Tallowmere final : public BakkesMod::Plugin::BakkesModPlugin,
                         public plugin_sdk::PluginWindow,
                         public std::enable_shared_from_this<Tallowmere> {
 public:
  Tallowmere();

  void onLoad() override;
  void onUnload() override;

  // The overlay window.
  void DrawOverlay() override;
  std::string WindowName() override;
  std::string WindowTitle() override;
  void AttachGuiContext(std::uintptr_t context) override;
  bool CapturesInput() override;
  bool IsOverlayActive() override;
  void OnWindowOpen() override;
  void OnWindowClose() override;

  // Message lists and picking.
  std::string PickMessage(int kind);
  void OnGoalMessagesChanged(std::string oldValue, CVarWrapper cvar);
  void OnGameFinishedMessagesChanged(std::string oldValue, CVarWrapper cvar);

  // Match events.
  void OnGoalScored();
  void OnReplayBegin();
  void OnReplayEnd();
  void OnCountdownBegin();
  void OnGameFinished();

  // Display.
  void ApplyDisplayMethod();
  void PreviewMessage(bool onScreenOnly);
  void RenderCanvas(CanvasWrapper canvas);

  // Settings cells, bound to their console variables by onLoad.
  std::shared_ptr<bool> showGoalMessages;
  std::shared_ptr<bool> showGameFinishedMessages;
  std::shared_ptr<bool> combineMessages;
  std::shared_ptr<std::string> pickMessageMethod;
  std::shared_ptr<std::string> displayMessageMethod;
  std::shared_ptr<float> messageScale;
  std::shared_ptr<float> messagePositionX;
  std::shared_ptr<float> messagePositionY;
  std::shared_ptr<float> messageAnchorX;
  std::shared_ptr<float> messageAnchorY;

  std::vector<std::string> goalMessages;
  std::vector<std::string> gameFinishedMessages;
  bool ready = false;
  bool matchActive = false;
  bool inReplay = false;
  std::int32_t goalIndex = 0;
  std::int32_t gameFinishedIndex = 0;
  std::int32_t combinedIndex = 0;
  std::string currentMessage;
  std::uint32_t messageSerial = 0;
  ImFont* overlayFont = nullptr;
  std::string menuName;

  // What the two threads share.
  //
  // The message: `currentMessage` and `messageSerial` are written on the game
  // thread (DisplayMessage and its clearing timer) while DrawOverlay copies
  // the text on the render thread. Every writer, and that copy, holds this
  // lock, and holds it no longer than the copy takes. The game thread's own
  // reads (RenderCanvas) need no lock: only the game thread writes.
  //
  // The ten setting cells: the host stores into a cell on whichever thread
  // sets its variable, the game thread for typed console input and config
  // files, the render thread for the host's settings window. The game thread
  // reads all ten (event handlers, DisplayMessage, RenderCanvas); the render
  // thread reads the five layout cells (`messageScale`, `messagePositionX`
  // and `Y`, `messageAnchorX` and `Y`) in DrawOverlay. So a page change can
  // meet a read on the game thread, and a typed change a frame's read on the
  // render thread. This lock cannot cover them: the host stores into a cell
  // without asking the plugin, so only the host can keep its stores from
  // falling under the other thread's reads (the simulated host does: the
  // page sets values while the game thread waits, and typed values are
  // stored between two render frames). The page sets the two string cells
  // only to method names, 12 bytes at most, which a string holds without
  // allocating, so even a torn read would be one wrong comparison, never
  // freed memory.
  //
  // Read on both threads but written only before the callbacks that read
  // them exist: `gameThread` (onLoad), `menuName` (construction) and
  // `gameWrapperRef` (the host, before onLoad). `loaded` is written on the
  // game thread at load and unload and read wherever a change callback runs:
  // it is atomic.
  //
  // What the plugin assumes of the host besides: work handed to
  // GameWrapper::Execute is dropped, not run, once the module is unloaded
  // (the simulated host drops it before it closes the library), since the
  // work's code lives in the library.
  std::mutex messageLock;
  // The host's game thread: the one that called onLoad (RunOnGameThread).
  std::thread::id gameThread;
  // From onLoad to onUnload: the ready timer and a change callback's work do
  // anything only then.
  std::atomic<bool> loaded{false};
  // DrawOverlay's copy of `currentMessage`, kept from frame to frame so its
  // storage is reused: a frame copies without allocating once a message as
  // long has been shown. Render thread only.
  std::string overlayText;
  // The size DrawOverlay last measured `overlayText` at, with the font and
  // the font size it measured in. Measuring is most of a frame's cost for a
  // long message, so it is done again only when the text, the font or its
  // size has changed: the size, and so the drawing, stay the same. Render
  // thread only; a null font means nothing has been measured yet.
  ImFont* measuredFont = nullptr;
  float measuredFontSize = 0.0f;
  float measuredWidth = 0.0f;
  float measuredHeight = 0.0f;

 private:
  void DisplayMessage(const std::string& text, float seconds);
  // The clearing timer's body: empties the text unless a newer message came.
  void ClearMessageUnlessNewer(std::uint32_t serial);
  void SetDisplayMethodConfigurable(int value);
  void OnDisplayMethodChanged();
  void OnLayoutChanged();

  // Handing the host's calls over safely (game_thread.h): a closure for the
  // host that holds this object weakly, one that also runs its work on the
  // game thread, and that hand-over itself.
  template <typename... HostArgs>
  auto Weakly(void (Tallowmere::*member)());
  template <typename... HostArgs>
  auto WeaklyOnGameThread(void (Tallowmere::*member)());
  auto WeaklyOnGameThread(void (Tallowmere::*member)(std::string, CVarWrapper));
  void RunOnGameThread(std::function<void(Tallowmere&)> work);
};
