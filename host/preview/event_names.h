#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

// The game events a scenario fires, by the short names a person writes.
struct EventName {
  const char* shortName;
  const char* fullName;
};

const std::vector<EventName>& EventNames();

// The game function a scenario's `event` step fires: a short name from the
// table, or a full game function name ("Function ...") as the game spells
// it. Anything else is not an event.
std::optional<std::string> ResolveEventName(const std::string& name);

// The short name of a full game function name, or the name itself.
std::string ShortEventName(const std::string& fullName);

}  // namespace sim
