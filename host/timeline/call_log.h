#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace host {

// One argument of a call the plugin made into the host, by its name in the
// host interface.
struct Argument {
  std::string name;
  std::variant<std::string, double, std::int64_t, bool> value;
};

// One call the plugin made into the host, at virtual time `time` (seconds).
struct Call {
  double time = 0.0;
  std::string name;
  std::vector<Argument> arguments;
  // Calls made from a frame (canvas drawing, overlay font look-ups) rather than
  // from an event, a timer or a console change.
  bool perFrame = false;

  // The argument of that name; an empty string value when there is none.
  const Argument* Find(const std::string& argumentName) const;
  std::string Text(const std::string& argumentName) const;
  double Number(const std::string& argumentName) const;
};

// Everything the plugin asked of the host, in order.
class CallLog {
 public:
  void Record(double time, std::string name, std::vector<Argument> arguments, bool perFrame);
  const std::vector<Call>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Calls since position `from`, without the per-frame ones unless asked.
  std::vector<Call> Since(std::size_t from, bool withFrames = false) const;
  std::vector<std::string> Names(std::size_t from = 0, bool withFrames = false) const;
  std::size_t Size() const { return calls_.size(); }

 private:
  std::vector<Call> calls_;
};

}  // namespace host
