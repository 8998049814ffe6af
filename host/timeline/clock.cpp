#include "host/timeline/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {

namespace {

constexpr Clock::Microseconds kNever = std::numeric_limits<Clock::Microseconds>::max();

// Delays come from plugins as floats; anything odd becomes "now" or "never"
// rather than undefined arithmetic.
Clock::Microseconds ToMicroseconds(double seconds) {
  if (!(seconds > 0.0)) return 0;
  const double micro = std::round(seconds * 1e6);
  if (micro >= 9.0e18) return kNever / 2;
  return static_cast<Clock::Microseconds>(micro);
}

}  // namespace

void Clock::SetFrameRate(int framesPerSecond) {
  framesPerSecond_ = std::max(0, framesPerSecond);
  frameOrigin_ = now_;
  framesSinceOrigin_ = 0;
}

Clock::Microseconds Clock::NextFrameTime() const {
  if (framesPerSecond_ == 0) return kNever;
  return frameOrigin_ + (framesSinceOrigin_ + 1) * 1000000 / framesPerSecond_;
}

void Clock::Arm(float seconds, int owner, std::function<void()> callback) {
  timers_.push_back(
      Timer{now_ + ToMicroseconds(seconds), nextSequence_++, owner, std::move(callback)});
  std::push_heap(timers_.begin(), timers_.end(), FiresLater);
}

void Clock::Drop(int owner) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [owner](const Timer& timer) { return timer.owner == owner; }),
                timers_.end());
  std::make_heap(timers_.begin(), timers_.end(), FiresLater);
}

std::size_t Clock::Pending(int owner) const {
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(),
                    [owner](const Timer& timer) { return timer.owner == owner; }));
}

void Clock::Advance(double seconds) {
  const Microseconds target = now_ + ToMicroseconds(seconds);
  for (;;) {
    const Microseconds timerDue = timers_.empty() ? kNever : timers_.front().due;
    const Microseconds frameDue = NextFrameTime();
    const Microseconds due = std::min(timerDue, frameDue);
    if (due > target) break;
    now_ = std::max(now_, due);
    if (timerDue <= frameDue) {
      // Taken out before it runs: the callback may arm or drop timers.
      std::pop_heap(timers_.begin(), timers_.end(), FiresLater);
      std::function<void()> callback = std::move(timers_.back().callback);
      timers_.pop_back();
      ++fired_;
      callback();
    } else {
      ++framesSinceOrigin_;
      if (frame_) frame_();
    }
  }
  now_ = target;
}

}  // namespace host
