#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/settings/settings_file.h"

namespace host {

// Console lines on their way from the settings window to the console. A
// widget change reaches the plugin exactly as typed text does: parsed,
// clamped, the bound cells written, then the change callbacks. Where each
// line runs is the host's choice (SimulatedHost::ApplySettingsChanges): on
// the render thread for a variable, when the window is drawn there.
class ConsoleLineQueue {
 public:
  void Push(std::string line);
  std::vector<std::string> Drain();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A variable's value as the window shows it, copied on the game side.
struct ShownValue {
  std::string text;
  float number = 0.0f;
  bool flag = false;
};
using ShownValues = std::map<std::string, ShownValue>;

// Where one control was drawn on the last frame, for tests and pictures.
struct DrawnControl {
  std::string label;  // as shown ($cvar$ replaced)
  SettingsKind kind = SettingsKind::Text;
  bool live = true;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Sliders: where the handle's track ends and where the value written
  // beside it lies.
  float trackMaxX = 0, valueMinX = 0, valueMaxX = 0;
  // Where the page stops showing what is drawn on it.
  float clipMaxX = 0, clipMaxY = 0;
  // An entry of a combo's open list: the combo's label (the entry's is
  // `label`). Empty for the page's own controls.
  std::string entryOf;
};

// The host's plugins settings window: a "Plugins" tab listing one page per
// settings file, the selected page drawn with Dear ImGui. Pages are set on
// the game side and drawn wherever the host draws its interface; one lock
// guards what the two share.
class SettingsWindow {
 public:
  // Sets the pages, in the folder's order. The window stays on the page it
  // showed when that page is still there; otherwise it opens on the home
  // page, the one whose file is named after the plugin (SetHomePage), and
  // without one on the first.
  void SetPages(std::vector<SettingsPage> pages);
  // The file name, without ".set" and in any case, of the page to open on.
  void SetHomePage(std::string fileStem);
  // Shows the page titled `label`, as a player clicks it in the list. False,
  // with the titles there are, for none of that title.
  bool SelectPage(const std::string& label, std::string& error);
  // The title of the page shown; empty without pages.
  std::string SelectedPage() const;
  std::vector<SettingsPage> Pages() const;
  void SetOpen(bool open);
  bool IsOpen() const;

  // Draws the window in the current Dear ImGui frame with `values`; changes
  // go into `changes` as console lines.
  void Draw(const ShownValues& values, ConsoleLineQueue& changes, float screenWidth,
            float screenHeight);
  std::vector<DrawnControl> LastDrawn() const;

  // Operates a control by its label as a player would: ticks or unticks a
  // checkbox ("1"/"0", "on"/"off"), chooses a combo entry by its label, moves
  // a slider to a number (two for a range), types into a text box, or
  // presses a button (no value). False with the reason, and nothing queued,
  // for no such control, a greyed one, or a value the control cannot take.
  bool Operate(const std::string& label, bool hasValue, const std::string& value,
               const ShownValues& values, ConsoleLineQueue& changes, std::string& error) const;

  // Whether an item is live: every greyed section around it is switched on.
  static bool IsLive(const SettingsItem& item, const ShownValues& values);
  // The console line that sets an item's variable to `value`.
  static std::string ChangeLine(const SettingsItem& item, const std::string& value);

 private:
  void DrawPage(const SettingsPage& page, std::size_t pageIndex, const ShownValues& values,
                ConsoleLineQueue& changes);
  void DrawItem(const SettingsItem& item, const std::string& key, const ShownValues& values,
                ConsoleLineQueue& changes, DrawnControl& drawn);

  mutable std::mutex mutex_;
  std::vector<SettingsPage> pages_;
  std::size_t selected_ = 0;
  std::string homePage_;
  bool open_ = false;
  // Text boxes' buffers while a player edits them, by page and line.
  std::map<std::string, std::string> editing_;
  std::vector<DrawnControl> drawn_;
};

}  // namespace host
