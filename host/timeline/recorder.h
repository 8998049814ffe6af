#pragma once

#include <string>
#include <vector>

#include "host/threads/render_thread.h"
#include "host/threads/thread_contract.h"
#include "host/timeline/call_log.h"
#include "host/timeline/clock.h"

namespace host {

// Stamps each call the plugin makes into the host with the virtual time and
// whether a frame was being drawn, and appends it to the log. With a thread
// contract, each call is first checked for being on its thread.
class Recorder {
 public:
  Recorder(CallLog& log, const Clock& clock, ThreadContract* contract = nullptr)
      : log_(log), clock_(clock), contract_(contract) {}

  void operator()(std::string name, std::vector<Argument> arguments = {}) {
    if (contract_) contract_->Check(name);
    // What the plugin asks while the render thread draws on its own falls at
    // no fixed point of the game's timeline: it is left out of the record.
    if (!keeping_ || RenderThread::InFreeFrame()) return;
    log_.Record(clock_.Now(), std::move(name), std::move(arguments), inFrame_);
  }
  void SetInFrame(bool inFrame) { inFrame_ = inFrame; }
  // Without a log the calls are still checked against the thread contract.
  // A caller whose arguments cost a copy of a long text builds them only
  // while the log is kept.
  void SetKeeping(bool keeping) { keeping_ = keeping; }
  bool Keeping() const { return keeping_; }

 private:
  CallLog& log_;
  const Clock& clock_;
  ThreadContract* contract_;
  bool inFrame_ = false;
  bool keeping_ = true;
};

}  // namespace host
