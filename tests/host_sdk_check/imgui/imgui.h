#pragma once

// A Dear ImGui in miniature: one function, compiled and linked with the plugin.
#define IMGUI_VERSION "fixture"

namespace ImGui {
void Text(const char* text);
}
