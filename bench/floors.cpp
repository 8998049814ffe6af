#include "floors.h"

#include <cstdlib>
#include <cstring>

namespace bench {

void DrawCanvasFloor(CanvasWrapper canvas, const CanvasFloorArguments& arguments) {
  canvas.GetSize();
  canvas.GetStringSize(arguments.text, arguments.scale, arguments.scale);
  canvas.SetColor(arguments.color);
  canvas.SetPosition(arguments.position);
  canvas.DrawString(arguments.text, arguments.scale, arguments.scale, true, false);
}

void DrawOverlayFloor(const OverlayFloorArguments& arguments) {
  ImGui::PushFont(arguments.font);
  ImGui::SetNextWindowPos(arguments.position, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
  ImGui::Begin(arguments.windowName, nullptr, arguments.flags);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
  ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
  ImGui::TextUnformatted(arguments.text.data(), arguments.text.data() + arguments.text.size());
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  ImGui::End();
}

std::string CopyFirstItem(const std::vector<std::string>& list) {
  return list.front();
}

std::string CopyRandomItem(const std::vector<std::string>& list) {
  return list[static_cast<std::size_t>(std::rand()) % list.size()];
}

std::size_t CountCommas(std::string_view text) {
  std::size_t commas = 0;
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  while (const void* comma = std::memchr(cursor, ',', static_cast<std::size_t>(end - cursor))) {
    ++commas;
    cursor = static_cast<const char*>(comma) + 1;
  }
  return commas;
}

}  // namespace bench
