#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "run_observer.h"

namespace sim {

// The run as a person reads it: each step at its virtual time, what the
// plugin asked the console to do, and each message the player sees, by
// which method, where and until when. Printed when the run finishes, since
// "until when" is only known once a message has gone.
class TimelinePrinter final : public RunObserver {
 public:
  explicit TimelinePrinter(std::ostream& out) : out_(out) {}

  void OnStep(double time, const Step& step) override;
  void OnCall(const host::Call& call) override;
  void OnScreen(double time, const Screen& screen) override;
  void OnNote(double time, const std::string& note) override;
  void OnError(double time, const std::string& error) override;
  void OnFinish(double time) override;

 private:
  struct Entry {
    double time;
    std::string text;
    bool consequence;  // indented under the step that caused it
    int sight = -1;    // the message first seen here
  };
  struct Sight {
    VisibleMessage message;
    double until = -1.0;
  };
  void Add(double time, std::string text, bool consequence, int sight = -1);
  std::string Describe(const Sight& sight) const;

  std::ostream& out_;
  std::vector<Entry> entries_;
  std::vector<Sight> sights_;
  std::vector<int> showing_;  // indices into sights_
};

}  // namespace sim
