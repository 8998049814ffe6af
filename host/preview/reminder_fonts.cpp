#include "reminder_fonts.h"

#include "host/drawing/cjk.h"
#include "host/simulated_host.h"

namespace sim {

namespace {

// The methods whose text the host draws in its canvas font: the canvas
// itself, the game's toasts and its chat box.
const char* const kCanvasFontMethods[] = {"Default", "Notification", "Chat"};
const char* const kReminderLists[] = {"goal_messages", "game_finished_messages"};

bool DrawsInCanvasFont(const std::string& method) {
  for (const char* name : kCanvasFontMethods) {
    if (method == name) return true;
  }
  return false;
}

}  // namespace

bool RemindersNeedCjkFont(host::SimulatedHost& host) {
  const host::ConsoleVariable* method = host.Cvars().Find("display_message_method");
  if (!method || !DrawsInCanvasFont(method->text())) return false;
  for (const char* name : kReminderLists) {
    const host::ConsoleVariable* list = host.Cvars().Find(name);
    if (list && host::HoldsCjk(list->text())) return true;
  }
  return false;
}

}  // namespace sim
