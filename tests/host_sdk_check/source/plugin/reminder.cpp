// A plugin source that calls everything the miniature SDK's library exports.
// REMINDER_TEXT comes from the project's defines.
#include "reminder.h"

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "imgui.h"

void DrawReminder(Canvas& canvas, Console& console) {
  canvas.SetScale(2.0F);
  const Vector2 size = canvas.GetSize();
  if (canvas.IsVisible() && size.x > 0.0F) canvas.DrawString(REMINDER_TEXT);
  console.Log(std::string("reminder drawn"));
  console.Flush();
  ImGui::Text("Drink some water!");
}
