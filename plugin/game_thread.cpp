#include "game_thread.h"

#include <functional>
#include <thread>

// A change callback runs on whichever thread set the variable: the game
// thread for typed console input and config files, but the render thread when
// the player uses the host's settings window, which sets variables while it
// draws. Its work (previews, ApplyDisplayMethod, rebuilding the lists) touches
// the game and the plugin's game-side state, so it runs on the game thread:
// at once when called there, else handed to GameWrapper::Execute, which runs
// it there in the order handed over. The game thread is the one that called
// onLoad: the host loads plugins that are not of its threaded type on the
// game thread. Work asked for after onUnload, or that runs after it or after
// the object is gone, does nothing: a host keeps its variables' callbacks
// after onUnload, and something may still hold the object.
void Tallowmere::RunOnGameThread(std::function<void(Tallowmere&)> work) {
  if (!loaded) return;
  if (std::this_thread::get_id() == gameThread) {
    work(*this);
    return;
  }
  gameWrapperRef->Execute([self = weak_from_this(), work = std::move(work)](GameWrapper*) {
    const auto plugin = self.lock();
    if (plugin && plugin->loaded) work(*plugin);
  });
}
