#pragma once

// The few Dear ImGui calls the simulated host makes whose names changed
// between 1.75 (the game host's generation) and 1.86 (Debian's): the host is
// built and tested against both. Each picks whichever member the running
// headers declare, so no version number has to be known here.

#include <imgui.h>

namespace host {

namespace imgui_compat_detail {

template <typename List>
auto ResetForNewFrame(List& list, int) -> decltype(list._ResetForNewFrame()) {
  list._ResetForNewFrame();
}
template <typename List>
void ResetForNewFrame(List& list, long) {
  list.Clear();
}

template <typename List>
auto PopUnusedDrawCmd(List& list, int) -> decltype(list._PopUnusedDrawCmd()) {
  list._PopUnusedDrawCmd();
}
// What 1.75 does to each list when it closes a frame: a trailing command with
// nothing to draw goes.
template <typename List>
void PopUnusedDrawCmd(List& list, long) {
  if (list.CmdBuffer.Size > 0 && list.CmdBuffer.back().ElemCount == 0 &&
      list.CmdBuffer.back().UserCallback == nullptr) {
    list.CmdBuffer.pop_back();
  }
}

}  // namespace imgui_compat_detail

// Makes a draw list of the host's own ready for a frame.
inline void ResetForNewFrame(ImDrawList& list) {
  imgui_compat_detail::ResetForNewFrame(list, 0);
}

// Drops the empty command a finished draw list ends with.
inline void PopUnusedDrawCmd(ImDrawList& list) {
  imgui_compat_detail::PopUnusedDrawCmd(list, 0);
}

}  // namespace host
