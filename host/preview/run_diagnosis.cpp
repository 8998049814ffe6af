// What the run sees after each frame and step, reported to its observers,
// and why nothing new shows when an event or a setting should have put
// something up.

#include <algorithm>
#include <string>
#include <vector>

#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/simulated_host.h"
#include "runner.h"
#include "silence.h"

namespace sim {

void Runner::Observe() {
  // Each call is reported once and then forgotten: what the observers do not
  // write out is not kept, so a long run's memory stays flat.
  host::CallLog& log = host_.Log();
  for (const host::Call& call : log.Calls()) {
    for (RunObserver* observer : observers_) observer->OnCall(call);
    // A toast, a chat line, or the timer that clears on-screen text: the
    // plugin put something up.
    if (call.name == "Toast" || call.name == "LogToChatbox" || call.name == "SetTimeout") {
      ++displayCalls_;
    }
  }
  log.Clear();
  const double now = host_.Time().Now();
  // A call on a thread the host does not allow it on, reported after the
  // calls that led to it.
  for (const std::string& error : host_.TakeNewContractErrors()) {
    for (RunObserver* observer : observers_) observer->OnError(now, error);
  }
  ui_.Collect(host_);
  Screen next = LookAt(host_, ui_, now, screen_, BackdropImage(), backdropChosen_);
  if (awaitingSight_) CheckAwaitedSight(next);
  NoteNewUnseen(next);
  if (SameView(next, screen_)) return;
  screen_ = std::move(next);
  for (RunObserver* observer : observers_) observer->OnScreen(now, screen_);
}

void Runner::CheckAwaitedSight(const Screen& next) {
  for (const VisibleMessage& message : next.messages) {
    if (message.since >= eventTime_) {
      awaitingSight_ = false;
      unseenLooks_ = 0;
      return;
    }
  }
  if (host_.FrameCount() <= eventFrame_) return;
  awaitingSight_ = false;
  std::string note;
  for (const UnseenText& unseen : next.unseen) {
    if (unseen.why == UnseenText::Why::FirstFrame ||
        (unseen.why == UnseenText::Why::NotYetDrawn && unseenLooks_ < kUnseenLooks)) {
      // Drawn from a later frame: look again then.
      ++unseenLooks_;
      awaitingSight_ = true;
      eventFrame_ = host_.FrameCount();
      return;
    }
    note = unseen.why == UnseenText::Why::NotYetDrawn
               ? "shows " + host::Quoted(unseen.text) + " by " + unseen.method +
                     ", and none of it is drawn: nothing to see"
               : DescribeUnseen(unseen);
    unseenNoted_.push_back(unseen);
  }
  if (note.empty()) {
    for (const VisibleMessage& message : next.messages) {
      if (message.method != "Default" && message.method != "NewDefault") continue;
      note = "shows " + host::Quoted(message.line) + " by " + message.method +
             " again: it is on the screen already, and stays";
    }
  }
  if (note.empty()) note = "shows nothing; " + SilenceReport(host_, eventTrigger_, eventHeard_);
  unseenLooks_ = 0;
  // Written straight to the observers: Note would look at the screen again.
  for (RunObserver* observer : observers_) observer->OnNote(host_.Time().Now(), note);
}

// Text that leaves no mark without an event that awaited it ("Example
// text!" at message_scale 0, say) is noted once while it stays.
void Runner::NoteNewUnseen(const Screen& next) {
  std::vector<UnseenText> still;
  for (const UnseenText& unseen : next.unseen) {
    const auto same = [&unseen](const UnseenText& noted) {
      return noted.method == unseen.method && noted.text == unseen.text && noted.why == unseen.why;
    };
    const bool noted = std::any_of(unseenNoted_.begin(), unseenNoted_.end(), same);
    if (noted) {
      still.push_back(unseen);
      continue;
    }
    if (awaitingSight_ || unseen.why == UnseenText::Why::Blank ||
        unseen.why == UnseenText::Why::FirstFrame || unseen.why == UnseenText::Why::NotYetDrawn) {
      continue;
    }
    still.push_back(unseen);
    for (RunObserver* observer : observers_) {
      observer->OnNote(host_.Time().Now(), DescribeUnseen(unseen));
    }
  }
  unseenNoted_ = std::move(still);
}

void Runner::CheckDisplayMethod() {
  const host::ConsoleVariable* method = host_.Cvars().Find(kMethodCvar);
  if (method == methodSeen_ && (!method || method->Stores() == methodStores_)) return;
  methodSeen_ = method;
  if (!method) return;
  methodStores_ = method->Stores();
  const std::string problem = DisplayMethodProblem(method->text());
  if (!problem.empty()) Note(problem);
}

}  // namespace sim
