#pragma once

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "run_observer.h"

namespace sim {

// How readable a message is over the backdrop, as the timeline says it under
// the message's sight: "over the backdrop: contrast 1.3:1 at its worst,
// 6.2:1 typical; 3:1 is the least for text this large: parts of it are hard
// to read". Empty without a backdrop.
std::string DescribeReadability(const Readability& readability);

// The run as a person reads it: each step at its virtual time, what the
// host and the run have to say of it, and each message the player sees, by
// which method, where and until when. Lines are written as soon as they are
// complete: a "sees" line once its message has gone, and the lines after it
// then too, so the order stays that of the run and nothing already written
// is kept.
class TimelinePrinter final : public RunObserver {
 public:
  explicit TimelinePrinter(std::ostream& out) : out_(out) {}

  void OnStep(double time, const Step& step) override;
  void OnScreen(double time, const Screen& screen) override;
  void OnNote(double time, const std::string& note) override;
  void OnError(double time, const std::string& error) override;
  void OnFinish(double time) override;

 private:
  struct Entry {
    Entry(double at, std::string line, bool indented)
        : time(at), text(std::move(line)), consequence(indented) {}
    Entry(double at, VisibleMessage seen)
        : time(at), consequence(true), sight(true), open(true), message(std::move(seen)) {}

    double time;
    std::string text;
    bool consequence;  // indented under the step that caused it
    // A message first seen here, and until when; open while it shows.
    bool sight = false;
    bool open = false;
    VisibleMessage message;
    double until = -1.0;
  };
  void Add(Entry entry);
  // Writes the entries before the first message still showing.
  void Flush();
  void Write(const Entry& entry);

  std::ostream& out_;
  std::deque<Entry> pending_;
  std::uint64_t firstPending_ = 0;  // the number of pending_.front() in the run
  // The numbers of the entries whose messages show now, oldest first.
  std::vector<std::uint64_t> showing_;
};

}  // namespace sim
