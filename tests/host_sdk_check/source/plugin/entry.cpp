// The module's exported entry, so the link has a root.
#include "reminder.h"

extern "C" __declspec(dllexport) void Draw(Canvas& canvas, Console& console) {
  DrawReminder(canvas, console);
}
