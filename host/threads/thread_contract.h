#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace host {

// Which thread of the game may make a call into the host.
enum class HostThread {
  Game,    // hooks, timers, drawables and the canvas, chat, toasts, the command queue, game state
  Render,  // the GUI side: the GUI manager and its fonts
  Either,  // console-variable look-ups, reads and writes, and Execute
};

// One row of the host's threading contract: a host operation the plugin can
// call, by the name the call log records it under.
struct ThreadRule {
  std::string_view operation;
  HostThread thread;
};

// The whole contract, one row an operation (docs/simulated-host.md, "The host's threads").
// Every name the host records a call under has its row: where the real
// host's rule is unknown, the row takes the strict side, the game thread.
const std::vector<ThreadRule>& ThreadContractTable();
// The row of `operation`; null when the table has none.
const ThreadRule* FindThreadRule(std::string_view operation);

// Enforces the contract for one host. The host names its game thread and,
// when the GUI side runs apart, its render thread; every call the plugin
// makes is checked against the table, and a call on the wrong thread is kept
// as an error such as "LogToChatbox called on the render thread". With one
// thread for both sides nothing can be on the wrong one. A name the table
// does not list is an error on any thread ("X is not in the host's thread
// contract"): the host added a call and not its rule.
//
// Calls come from both threads, free render frames included, so the errors
// are kept under a lock of their own.
class ThreadContract {
 public:
  ThreadContract() : game_(std::this_thread::get_id()), render_(game_) {}

  // Set once the render thread runs; it may already be drawing free frames.
  void SetRenderThread(std::thread::id render) { render_.store(render); }

  // Checks one call on the calling thread.
  void Check(std::string_view operation);

  // Every error so far, in order.
  std::vector<std::string> Errors() const;
  // The errors since the last call, for a run that reports them as they come.
  std::vector<std::string> TakeNewErrors();

 private:
  const std::thread::id game_;
  std::atomic<std::thread::id> render_;
  mutable std::mutex mutex_;
  std::vector<std::string> errors_;
  std::size_t reported_ = 0;
};

}  // namespace host
