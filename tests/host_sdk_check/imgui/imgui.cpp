#include "imgui.h"

namespace ImGui {
void Text(const char* text) {
  static_cast<void>(text);
}
}  // namespace ImGui
