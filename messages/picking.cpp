// Keeping the two message lists in step with their variables, and picking one
// message for an event.

#include <cstdlib>
#include <string_view>

#include "plugin/tallowmere.h"
#include "split_messages.h"

void Tallowmere::OnGoalMessagesChanged(std::string, CVarWrapper cvar) {
  goalMessages.clear();
  SplitMessages(cvar.getStringValue(), goalMessages);
}

void Tallowmere::OnGameFinishedMessagesChanged(std::string, CVarWrapper cvar) {
  gameFinishedMessages.clear();
  SplitMessages(cvar.getStringValue(), gameFinishedMessages);
}

std::string Tallowmere::PickMessage(int kind) {
  // The combined pool is the goal list followed by the game-finished list; it
  // is never built, each pick maps its index onto the two lists.
  const bool combined = *combineMessages;
  std::size_t poolSize;
  std::int32_t* cursor;
  if (combined) {
    poolSize = goalMessages.size() + gameFinishedMessages.size();
    cursor = &combinedIndex;
  } else if (kind == 0) {
    poolSize = goalMessages.size();
    cursor = &goalIndex;
  } else if (kind == 1) {
    poolSize = gameFinishedMessages.size();
    cursor = &gameFinishedIndex;
  } else {
    return std::string();
  }
  if (poolSize == 0) return std::string();

  std::size_t index = 0;
  // Compared as views: the same whole, exact match, but inlined, where a
  // string against a C string calls into the library for strlen and memcmp.
  const std::string_view method = *pickMessageMethod;
  if (method == std::string_view("Random")) {
    index = static_cast<std::size_t>(std::rand()) % poolSize;
  } else if (method == std::string_view("Indexed")) {
    if (*cursor >= 0 && static_cast<std::size_t>(*cursor) < poolSize) {
      index = static_cast<std::size_t>(*cursor);
    }
    *cursor = static_cast<std::int32_t>(index + 1);
  }

  if (combined) {
    if (index < goalMessages.size()) return goalMessages[index];
    return gameFinishedMessages[index - goalMessages.size()];
  }
  return kind == 0 ? goalMessages[index] : gameFinishedMessages[index];
}
