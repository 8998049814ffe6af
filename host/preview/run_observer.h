#pragma once

#include <string>

#include "host/timeline/call_log.h"
#include "scenario.h"
#include "screen.h"

namespace sim {

// Hears everything a run does, in order: the steps as they start, the calls
// the plugin makes into the host, what the player sees whenever it changes,
// the host's own remarks (loads, console answers, files written) and the
// errors of steps that could not be done.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void OnStep(double /*time*/, const Step& /*step*/) {}
  virtual void OnCall(const host::Call& /*call*/) {}
  virtual void OnScreen(double /*time*/, const Screen& /*screen*/) {}
  virtual void OnNote(double /*time*/, const std::string& /*note*/) {}
  // A step that could not do what it asked, though the run goes on.
  virtual void OnError(double /*time*/, const std::string& /*error*/) {}
  // A config line the host skipped, named here one by one: the timeline
  // sums them up in one warning, the transcript keeps each.
  virtual void OnSkippedLine(double /*time*/, const std::string& /*warning*/) {}
  virtual void OnFinish(double /*time*/) {}
};

}  // namespace sim
