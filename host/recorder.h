#pragma once

#include <string>
#include <vector>

#include "call_log.h"
#include "clock.h"
#include "render_thread.h"

namespace host {

// Stamps each call the plugin makes into the host with the virtual time and
// whether a frame was being drawn, and appends it to the log.
class Recorder {
 public:
  Recorder(CallLog& log, const Clock& clock) : log_(log), clock_(clock) {}

  void operator()(std::string name, std::vector<Argument> arguments = {}) {
    // What the plugin asks while the render thread draws on its own falls at
    // no fixed point of the game's timeline: it is left out of the record.
    if (RenderThread::InFreeFrame()) return;
    log_.Record(clock_.Now(), std::move(name), std::move(arguments), inFrame_);
  }
  void SetInFrame(bool inFrame) { inFrame_ = inFrame; }

 private:
  CallLog& log_;
  const Clock& clock_;
  bool inFrame_ = false;
};

}  // namespace host
