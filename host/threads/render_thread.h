#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

// The host's GUI side on a thread of its own, as in the game: Dear ImGui
// frames are drawn on the render thread, at its own pace, while events,
// timers, the canvas and the console run on the game thread.
//
// Between its jobs the thread draws free frames, one about every
// `freeFrameInterval` of wall time, which fall at no fixed point of the
// game's timeline. A job is work the game thread hands over and waits for:
// a frame drawn in step with the game, attaching a plugin's window, a
// picture. Everything the GUI side keeps is touched only on this thread, or
// in jobs while the game thread waits, so the two sides share nothing but
// what the plugin itself shares, and the cells under `FreeFrameLock`.
class RenderThread {
 public:
  RenderThread(std::function<void()> freeFrame, std::chrono::microseconds freeFrameInterval);
  // Stops the thread after its current frame.
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // Runs `job` on the render thread between two frames and returns when it
  // is done.
  void RunInStep(const std::function<void()>& job);

  // Held by the render thread for each free frame: whoever holds it knows no
  // free frame is being drawn.
  std::mutex& FreeFrameLock() { return freeFrameLock_; }
  std::uint64_t FreeFrames() const { return freeFrames_.load(std::memory_order_relaxed); }

  std::thread::id Id() const { return thread_.get_id(); }

  // True on a render thread while it draws a free frame.
  static bool InFreeFrame();

 private:
  void Loop();

  std::function<void()> freeFrame_;
  std::chrono::microseconds interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;
  std::uint64_t jobsDone_ = 0;
  bool stop_ = false;
  std::mutex freeFrameLock_;
  std::atomic<std::uint64_t> freeFrames_{0};
  std::thread thread_;
};

}  // namespace host
