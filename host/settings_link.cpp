// Between the settings window and the console: the pages read for the loaded
// plugin, the values the window shows, and the changes its controls make,
// carried to the console on the thread each belongs to.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "host/console/numbers.h"
#include "host/simulated_host.h"

namespace host {

void SimulatedHost::RefreshSettings() {
  std::vector<std::string> warnings;
  std::vector<SettingsPage> pages = ReadSettingsFolder(
      options_.settingsFolder,
      [this](const std::string& cvar) { return console_.Find(cvar) != nullptr; }, warnings);
  // The host opens on the page of the plugin it loaded, wherever the
  // folder's order puts it.
  settings_.SetHomePage(PluginName());
  settings_.SetPages(std::move(pages));
  for (const std::string& warning : warnings) Warn(warning);
}

ShownValues SimulatedHost::ShownSettingsValues() const {
  ShownValues values;
  CopySettingsValues(values);
  return values;
}

void SimulatedHost::CopySettingsValues(ShownValues& values) const {
  const std::vector<const ConsoleVariable*> variables = console_.Variables();
  for (auto shown = values.begin(); shown != values.end();) {
    const bool stands = std::any_of(variables.begin(), variables.end(), [&](const auto* variable) {
      return variable->registration().name == shown->first;
    });
    shown = stands ? std::next(shown) : values.erase(shown);
  }
  for (const ConsoleVariable* variable : variables) {
    ShownValue& shown = values[variable->registration().name];
    shown.text.assign(variable->text());
    shown.number = variable->number();
    shown.flag = variable->flag();
  }
}

bool SimulatedHost::SelectSettingsPage(const std::string& label, std::string& error) {
  bool selected = false;
  // A click in the list, between two frames of the window's.
  OnGuiSide([&] { selected = settings_.SelectPage(label, error); });
  return selected;
}

bool SimulatedHost::OperateSettings(const std::string& label, bool hasValue,
                                    const std::string& value, std::string& error) {
  bool operated = false;
  // The player clicks where the window is drawn; with a render thread that
  // is between two of its frames, while the game thread waits.
  OnGuiSide([&] {
    CopySettingsValues(operatedValues_);
    operated = settings_.Operate(label, hasValue, value, operatedValues_, settingsChanges_, error);
    if (operated && renderThread_) SetSettingsVariables();
  });
  if (!operated) return false;
  RunGameSideQueues();
  NoteSliderClamp(label, value);
  return true;
}

// A slider goes no further than its ends and holds whole numbers if it is
// an integer's: a number typed beyond that is noted as the console notes a
// clamp, with the value the variable now has.
void SimulatedHost::NoteSliderClamp(const std::string& label, const std::string& typed) {
  for (const SettingsPage& page : settings_.Pages()) {
    for (const SettingsItem& item : page.items) {
      const bool slider =
          item.kind == SettingsKind::FloatSlider || item.kind == SettingsKind::IntSlider;
      if (!slider || item.label != label) continue;
      const ConsoleVariable* variable = console_.Find(item.cvar);
      float asked = 0.0f;
      // An infinite number goes to the slider's end like any other past it.
      if (!variable || !ParseNumber(typed, asked) || std::isnan(asked) ||
          asked == variable->number()) {
        return;
      }
      // ParseNumber took the whole text but its blanks: those are not shown.
      const std::size_t start = typed.find_first_not_of(" \t");
      const std::string number = typed.substr(start, typed.find_last_not_of(" \t") - start + 1);
      const char* why = " (a whole number)";
      if (asked > item.max) why = " (its maximum)";
      if (asked < item.min) why = " (its minimum)";
      Remark("settings: \"" + label + "\" " + number + " \u2192 " + variable->text() + why);
      return;
    }
  }
}

void SimulatedHost::ApplySettingsChanges() {
  if (renderThread_) OnGuiSide([this] { SetSettingsVariables(); });
  RunGameSideQueues();
}

// A line sets a variable when its first word names one; anything else is a
// command.
void SimulatedHost::SetSettingsVariables() {
  for (std::string& line : settingsChanges_.Drain()) {
    const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    if (console_.Find(line.substr(start, end - start))) {
      console_.Execute(line);
    } else {
      settingsCommands_.push_back(std::move(line));
    }
  }
}

void SimulatedHost::RunGameSideQueues() {
  std::vector<std::string> commands;
  commands.swap(settingsCommands_);
  // On one thread the window's changes all wait for this moment; with a
  // render thread they wait for its next frame in step.
  if (!renderThread_) {
    for (std::string& line : settingsChanges_.Drain()) commands.push_back(std::move(line));
  }
  for (const std::string& line : commands) {
    const Console::Outcome outcome = console_.Execute(line);
    // A command a page's button runs answers as it answers in the console
    // ("plugin unloaded"); a variable a control sets is noted elsewhere.
    if ((outcome == Console::Outcome::Plugin || outcome == Console::Outcome::Command) &&
        !console_.Reply().empty()) {
      Remark("console: " + console_.Reply());
    }
  }
  gameSideWorkRun_ += commands.size();
  if (services_) gameSideWorkRun_ += services_->RunHandedOver();
}

}  // namespace host
