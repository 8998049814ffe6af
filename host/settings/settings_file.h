#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace host {

// A plugin's settings page, as the host reads it from a `.set` file in its
// plugins/settings folder. Line 1 is the page's label; every later line is
// `ID|field|field...`, one component each (blank lines are passed over):
//
//   0 Label|command      a button that runs the console command
//   1 Label|cvar         a checkbox
//   2 Label|cvar|min|max a float range slider (its variable holds "(LOW, HIGH)")
//   3 Label|cvar|min|max an integer range slider
//   4 Label|cvar|min|max a float slider
//   5 Label|cvar|min|max an integer slider
//   6 Label|cvar|options a combo box; options are label@value joined by &
//   7                    the next item on the same line as the previous one
//   8                    a separator
//   9 Text               a label; $cvar$ shows that variable's value
//  10 cvar               starts a section greyed while the variable is false
//  11                    ends that section; sections nest
//  12 Label|cvar         a text box
//  13 ...                a colour edit, which this host does not support
enum class SettingsKind {
  Button = 0,
  Checkbox = 1,
  FloatRange = 2,
  IntRange = 3,
  FloatSlider = 4,
  IntSlider = 5,
  Combo = 6,
  SameLine = 7,
  Separator = 8,
  Text = 9,
  GreyedBegin = 10,
  GreyedEnd = 11,
  TextBox = 12,
  ColourEdit = 13,
};

struct ComboOption {
  std::string label;
  std::string value;
};

struct SettingsItem {
  SettingsKind kind = SettingsKind::Text;
  int line = 0;
  std::string label;    // Button, sliders, Checkbox, Combo, TextBox, ColourEdit; Text's text
  std::string cvar;     // the variable; GreyedBegin's switch
  std::string command;  // Button
  float min = 0.0f;     // sliders
  float max = 0.0f;
  std::vector<ComboOption> options;  // Combo
  // The variables of the greyed sections around the item, outermost first:
  // the item is live only while every one of them is true.
  std::vector<std::string> greyedBy;
};

struct SettingsPage {
  std::filesystem::path file;
  std::string label;
  std::vector<SettingsItem> items;
};

// What a settings page may be: a handful of lines, written by hand.
constexpr std::size_t kMaxSettingsPageBytes = 1u << 20;
constexpr std::size_t kMaxSettingsLineBytes = 64u << 10;

// Reads one page. `isVariable` says whether the console knows a variable.
// A malformed line (an unknown ID, missing or extra fields, bad numbers, an
// unknown variable, an 11 with no 10 open, a 10 never closed) adds a warning
// "FILE:LINE: reason" and is skipped; the rest of the page stands. False,
// with a warning, when the file cannot be read or passes a limit above.
bool ReadSettingsPage(const std::filesystem::path& file,
                      const std::function<bool(const std::string&)>& isVariable, SettingsPage& page,
                      std::vector<std::string>& warnings);

// Every `.set` file of a folder, in file-name order; a missing folder holds
// none.
std::vector<SettingsPage> ReadSettingsFolder(
    const std::filesystem::path& folder, const std::function<bool(const std::string&)>& isVariable,
    std::vector<std::string>& warnings);

// Whether every `.set` file of a folder is within the limits above, a
// regular file, and text; if not, the first that is not as "FILE:LINE:
// reason" or "FILE: reason". A host checks before it starts, so an endless
// page, a named pipe or a binary file stops it at once.
bool SettingsFolderFits(const std::filesystem::path& folder, std::string& error);

// The text of a Text item with each $cvar$ replaced by the variable's value,
// which `valueOf` gives (false for no such variable: the text stays).
std::string SubstituteVariables(
    const std::string& text,
    const std::function<bool(const std::string& cvar, std::string& value)>& valueOf);

}  // namespace host
