#include "host/threads/thread_contract.h"

#include <algorithm>

namespace host {

const std::vector<ThreadRule>& ThreadContractTable() {
  static const std::vector<ThreadRule> table = {
      // GameWrapper: hooks, timers and drawables belong to the game's loop.
      {"HookEventPost", HostThread::Game},
      {"SetTimeout", HostThread::Game},
      {"RegisterDrawable", HostThread::Game},
      {"UnregisterDrawables", HostThread::Game},
      // The canvas a drawable receives exists only inside the game's frame.
      {"GetSize", HostThread::Game},
      {"GetStringSize", HostThread::Game},
      {"SetColor", HostThread::Game},
      {"SetPosition", HostThread::Game},
      {"DrawString", HostThread::Game},
      // Chat and toasts reach into the game's own interface.
      {"LogToChatbox", HostThread::Game},
      {"Toast", HostThread::Game},
      {"LoadToastTexture", HostThread::Game},
      // The command queue: a command may open windows, load plugins, set
      // anything.
      {"executeCommand", HostThread::Game},
      // Game-state queries read the game's objects, which only the game
      // thread may walk.
      {"IsInGame", HostThread::Game},
      {"IsInOnlineGame", HostThread::Game},
      {"IsInFreeplay", HostThread::Game},
      {"IsInCustomTraining", HostThread::Game},
      {"IsInReplay", HostThread::Game},
      {"GetPlayerController", HostThread::Game},
      {"GetCurrentGameState", HostThread::Game},
      {"GetPRI", HostThread::Game},
      {"IsSpectator", HostThread::Game},
      {"GetPlaylist", HostThread::Game},
      {"GetPlaylistId", HostThread::Game},
      // Not documented either way, so the strict side: registering variables
      // and their callbacks, and the data folder, at load on the game thread.
      {"registerCvar", HostThread::Game},
      {"bindTo", HostThread::Game},
      {"addOnValueChanged", HostThread::Game},
      {"GetDataFolder", HostThread::Game},
      // The GUI side: the GUI manager, its fonts and the Dear ImGui context
      // they live in.
      {"GetGUIManager", HostThread::Render},
      {"LoadFont", HostThread::Render},
      {"GetFont", HostThread::Render},
      // Console variables may be looked up, read and written from either
      // thread (the host's own settings window writes them while it draws),
      // and Execute exists to hand work over from another thread.
      {"getCvar", HostThread::Either},
      {"getCVarName", HostThread::Either},
      {"getStringValue", HostThread::Either},
      {"getBoolValue", HostThread::Either},
      {"getFloatValue", HostThread::Either},
      {"getIntValue", HostThread::Either},
      {"setValue", HostThread::Either},
      {"Execute", HostThread::Either},
  };
  return table;
}

const ThreadRule* FindThreadRule(std::string_view operation) {
  const std::vector<ThreadRule>& table = ThreadContractTable();
  const auto found = std::find_if(table.begin(), table.end(), [operation](const ThreadRule& rule) {
    return rule.operation == operation;
  });
  return found == table.end() ? nullptr : &*found;
}

void ThreadContract::Check(std::string_view operation) {
  const ThreadRule* const rule = FindThreadRule(operation);
  if (!rule) {
    const std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(std::string(operation) + " is not in the host's thread contract");
    return;
  }
  const std::thread::id current = std::this_thread::get_id();
  const std::thread::id render = render_.load();
  // One thread for both sides: every call is on its thread.
  if (current == game_ && current == render) return;
  const HostThread allowed = rule->thread;
  if (allowed == HostThread::Either && (current == game_ || current == render)) return;
  if (allowed == HostThread::Game && current == game_) return;
  if (allowed == HostThread::Render && current == render) return;
  const char* const where = current == game_    ? "the game thread"
                            : current == render ? "the render thread"
                                                : "a thread the host did not start";
  const std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(std::string(operation) + " called on " + where);
}

std::vector<std::string> ThreadContract::Errors() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

std::vector<std::string> ThreadContract::TakeNewErrors() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> fresh(errors_.begin() + static_cast<std::ptrdiff_t>(reported_),
                                 errors_.end());
  reported_ = errors_.size();
  return fresh;
}

}  // namespace host
