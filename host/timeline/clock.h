#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace host {

// Virtual time for the simulated host: one-shot timers and a steady frame
// rate. Nothing happens between calls to Advance, so tests see exactly the
// events they ask for.
class Clock {
 public:
  using Microseconds = std::int64_t;

  double Now() const { return static_cast<double>(now_) / 1e6; }
  Microseconds NowMicroseconds() const { return now_; }

  void SetFrameRate(int framesPerSecond);
  int FrameRate() const { return framesPerSecond_; }
  // Called for every frame that falls due while time advances.
  void OnFrame(std::function<void()> frame) { frame_ = std::move(frame); }

  // Arms a one-shot timer. Timers fire in due order, ties in arming order, and
  // before a frame due at the same instant.
  void Arm(float seconds, int owner, std::function<void()> callback);
  // Drops the pending timers of one owner without running them.
  void Drop(int owner);
  std::size_t Pending() const { return timers_.size(); }
  std::size_t Pending(int owner) const;
  // How many timers have fired so far.
  std::uint64_t Fired() const { return fired_; }

  // Moves time forward, firing timers and frames as they fall due.
  void Advance(double seconds);

 private:
  struct Timer {
    Microseconds due;
    std::uint64_t sequence;
    int owner;
    std::function<void()> callback;
  };
  // Heap order: the timer that fires first is at the front, so arming and
  // firing stay logarithmic however many timers are pending.
  static bool FiresLater(const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
  }
  Microseconds NextFrameTime() const;

  Microseconds now_ = 0;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t fired_ = 0;
  std::vector<Timer> timers_;  // a heap by FiresLater
  int framesPerSecond_ = 60;
  Microseconds frameOrigin_ = 0;
  std::int64_t framesSinceOrigin_ = 0;
  std::function<void()> frame_;
};

}  // namespace host
