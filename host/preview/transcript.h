#pragma once

#include <ostream>
#include <string>

#include "run_observer.h"

namespace sim {

// JSON Lines: one object per call the plugin made into the host, in order,
//   {"t": 3.25, "call": "Toast", "args": {"title": "Tallowmere", ...}}
// and one whenever what the player sees changes,
//   {"t": 3.266666, "screen": {"text": "...", "method": "Default",
//                             "rect": {"x": 803, "y": 359.6, "width": 314, "height": 80}}}
// The newest message is the screen's own; any others still showing are in
// "also", oldest first. An empty screen is {}.
class TranscriptWriter final : public RunObserver {
 public:
  // Per-frame calls (canvas drawing, the overlay's font look-ups) only when
  // `withFrames`.
  TranscriptWriter(std::ostream& out, bool withFrames) : out_(out), withFrames_(withFrames) {}

  static std::string CallLine(const host::Call& call);
  static std::string ScreenLine(double time, const Screen& screen);
  static std::string ErrorLine(double time, const std::string& error);

  void OnCall(const host::Call& call) override;
  void OnScreen(double time, const Screen& screen) override;
  void OnError(double time, const std::string& error) override;
  void OnSkippedLine(double time, const std::string& warning) override;
  void OnFinish(double time) override;

 private:
  std::ostream& out_;
  bool withFrames_;
};

}  // namespace sim
