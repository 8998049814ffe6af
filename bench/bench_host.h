#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "host/console/console.h"
#include "host/drawing/canvas.h"
#include "host/drawing/gui.h"
#include "host/timeline/call_log.h"
#include "host/timeline/clock.h"
#include "host/timeline/recorder.h"
#include "lean_canvas.h"
#include "plugin/tallowmere.h"

struct ImFont;

namespace bench {

// The plugin's own objects, set up the way a host sets up the module (handles
// filled, onLoad, the GUI context attached, the ready timer fired), behind a
// host that records nothing on the per-frame paths. A frame is then driven
// through the same entry points a real host uses: the drawable the plugin
// registered, and the window's DrawOverlay through its interface.
//
// The plugin is linked in rather than loaded as a module: the machine code is
// the same (one OBJECT library builds both), while the simulated host's canvas
// records every call with its arguments, which would cost far more than the
// plugin and allocate on every frame.
class BenchHost {
 public:
  BenchHost();
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  Tallowmere& Plugin() { return *plugin_; }
  BakkesMod::Plugin::PluginWindow& Window() { return *plugin_; }
  // Sets a console variable as a player would type it.
  void Set(const std::string& name, const std::string& value);

  // The canvas drawable the plugin registered: what a host calls each frame.
  const std::function<void(CanvasWrapper)>& Drawable() const;
  // A 1920 × 1080 canvas measuring with the host's canvas font.
  LeanCanvas MakeCanvas() const { return LeanCanvas(measure_, {1920, 1080}); }

  // A frame of the host's Dear ImGui interface, 1920 × 1080 at 240 Hz.
  void BeginGuiFrame();
  void EndGuiFrame();
  // The font the plugin asked for, once the host has loaded it.
  ImFont* OverlayFont();

 private:
  class Services;
  // First of all: Dear ImGui's allocator is counted from before the host's
  // context exists.
  struct GuiAllocationsCounted {
    GuiAllocationsCounted() { CountGuiAllocations(); }
  };

  GuiAllocationsCounted guiAllocationsCounted_;
  host::CallLog log_;
  host::Clock clock_;
  host::Recorder record_;
  host::Console console_;
  host::Gui gui_;
  host::Canvas measure_;
  std::unique_ptr<Services> services_;
  std::shared_ptr<Tallowmere> plugin_;
};

// One host for the whole run, created on first use: loading fonts and
// building the atlas take far longer than any measurement.
BenchHost& SharedHost();

// A message of `length` characters, built from ordinary words without a comma;
// 13 characters give "Example text!", which fits the standard library's
// small-string buffer.
std::string MessageOfLength(std::size_t length);

}  // namespace bench
