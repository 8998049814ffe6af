#pragma once

namespace fuzz {

// Before the first input: the host-actions target's hosts draw their GUI
// side (the plugin's window, Dear ImGui) on a render thread of their own, as
// the game does, while hooks, timers, the canvas and the console stay on the
// calling thread. The corpus replay under ThreadSanitizer runs this way.
void DrawGuiOnItsOwnThread();

}  // namespace fuzz
