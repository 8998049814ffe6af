// The three names the host looks up, exported as a plugin exports them.
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "reminder.h"

// MSBuild defines _WINDLL for a DLL project, and never says so in the
// project: a plugin may export only when built as one.
#ifdef _WINDLL
#define FIXTURE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FIXTURE_PLUGIN_EXPORT
#endif

namespace {

class Reminder final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override { loaded = true; }
  bool loaded = false;
};

Reminder* plugin = nullptr;

}  // namespace

// What the host would call each frame.
void DrawFrame(Canvas& canvas, Console& console) {
  DrawReminder(canvas, console);
}

extern "C" {

FIXTURE_PLUGIN_EXPORT void* getPlugin() {
  if (plugin == nullptr) plugin = new Reminder();
  return plugin;
}

FIXTURE_PLUGIN_EXPORT void deleteMe() {
  delete plugin;
  plugin = nullptr;
}

struct Record {
  int apiVersion;
  void* (*get)();
  void (*release)();
};
FIXTURE_PLUGIN_EXPORT extern const Record exports;
const Record exports = {95, &getPlugin, &deleteMe};

}  // extern "C"
