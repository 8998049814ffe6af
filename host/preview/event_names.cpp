#include "event_names.h"

namespace sim {

namespace {

const char* const kFunctionPrefix = "Function ";

}  // namespace

const std::vector<EventName>& EventNames() {
  static const std::vector<EventName> names = {
      {"goal", "Function TAGame.Ball_TA.Explode"},
      {"replay_begin", "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState"},
      {"replay_end", "Function GameEvent_Soccar_TA.ReplayPlayback.EndState"},
      {"countdown", "Function GameEvent_Soccar_TA.Countdown.BeginState"},
      {"match_ended", "Function TAGame.GameEvent_Soccar_TA.EventMatchEnded"},
      {"leave_match", "Function TAGame.GFxShell_TA.LeaveMatch"},
  };
  return names;
}

std::optional<std::string> ResolveEventName(const std::string& name) {
  for (const EventName& event : EventNames()) {
    if (name == event.shortName) return std::string(event.fullName);
  }
  // Any game function may be fired, hooked or not: one the plugin never
  // hooked simply reaches nobody, as in the game.
  const std::string prefix(kFunctionPrefix);
  if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
      name.find_first_of(" \t", prefix.size()) == std::string::npos) {
    return name;
  }
  return std::nullopt;
}

std::string ShortEventName(const std::string& fullName) {
  for (const EventName& event : EventNames()) {
    if (fullName == event.fullName) return event.shortName;
  }
  return fullName;
}

}  // namespace sim
