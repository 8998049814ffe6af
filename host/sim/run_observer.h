#pragma once

#include <string>

#include "call_log.h"
#include "scenario.h"
#include "screen.h"

namespace sim {

// Hears everything a run does, in order: the steps as they start, the calls
// the plugin makes into the host, what the player sees whenever it changes,
// and the host's own remarks (loads, console answers, files written).
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void OnStep(double /*time*/, const Step& /*step*/) {}
  virtual void OnCall(const host::Call& /*call*/) {}
  virtual void OnScreen(double /*time*/, const Screen& /*screen*/) {}
  virtual void OnNote(double /*time*/, const std::string& /*note*/) {}
  virtual void OnFinish(double /*time*/) {}
};

}  // namespace sim
