#include "runner.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backdrop.h"
#include "event_names.h"
#include "host/console/quoted.h"
#include "host/simulated_host.h"
#include "preview_table.h"
#include "silence.h"

namespace sim {

namespace {

// The plugin's variables the host saves in its config file.
int SavedPluginSettings(const host::Console& console) {
  int count = 0;
  for (const host::ConsoleVariable* variable : console.Variables()) {
    if (variable->ownedByPlugin() && variable->registration().flagB) ++count;
  }
  return count;
}

std::vector<std::string> WordsOf(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

}  // namespace

Runner::Runner(host::SimulatedHost& host, std::filesystem::path outputFolder)
    : host_(host), outputFolder_(std::move(outputFolder)) {
  host_.Time().OnFrame([this] { AfterFrame(); });
  host_.OnRemark([this](const std::string& remark) {
    Note(remark);
    // A config line restoring the display method is a set like any other.
    CheckDisplayMethod();
  });
}

Runner::~Runner() {
  host::SimulatedHost& host = host_;
  host_.Time().OnFrame([&host] { host.RenderFrame(); });
  host_.OnRemark({});
}

void Runner::AfterFrame() {
  host_.RenderFrame();
  lastFrameTime_ = host_.Time().Now();
  Observe();
}

// After what led to it has been reported.
void Runner::Note(const std::string& note) {
  Observe();
  for (RunObserver* observer : observers_) observer->OnNote(host_.Time().Now(), note);
}

bool Runner::LoadPlugin(std::string& error) {
  ForgetDisplayMethod();
  if (!host_.Load(error)) {
    error = "cannot load the plugin: " + error;
    return false;
  }
  Note("plugin loaded");
  return true;
}

bool Runner::Start(const Scenario& scenario, std::string& error) {
  ForgetDisplayMethod();
  if (startConfig_.empty()) return scenario.LoadsPluginItself() || LoadPlugin(error);
  host::ConfigRun run;
  const bool started = scenario.LoadsPluginItself() ? host_.RunConfig(startConfig_, run, error)
                                                    : host_.Start(startConfig_, run, error);
  ReportSkippedLines(run);
  if (!started && !host_.IsLoaded()) error = "cannot load the plugin: " + error;
  return started;
}

bool Runner::Restart(std::string& error) {
  awaitingSight_ = false;
  ForgetDisplayMethod();
  host::ConfigRun run;
  const bool restarted = host_.Restart(run, error);
  ReportSkippedLines(run);
  return restarted;
}

void Runner::ReportSkippedLines(const host::ConfigRun& run) {
  for (const host::ConfigLine& line : run.lines) {
    if (line.warning.empty()) continue;
    for (RunObserver* observer : observers_) {
      observer->OnSkippedLine(host_.Time().Now(), line.warning);
    }
  }
}

bool Runner::Play(const Scenario& scenario, std::string& error) {
  return Start(scenario, error) && Continue(scenario, error);
}

bool Runner::Continue(const Scenario& scenario, std::string& error) {
  for (const Step& step : scenario.steps) {
    if (!Run(step, error)) return false;
  }
  return true;
}

bool Runner::Run(const Step& step, std::string& error) {
  for (RunObserver* observer : observers_) observer->OnStep(host_.Time().Now(), step);
  bool ok = true;
  switch (step.kind) {
    case StepKind::Console:
      ok = RunConsole(step, error);
      break;
    case StepKind::Wait:
      host_.Advance(step.seconds);
      break;
    case StepKind::Event:
      RunEvent(step);
      break;
    case StepKind::State:
      ApplyState(step);
      break;
    case StepKind::Screen:
      host_.SetScreen(step.size);
      break;
    case StepKind::Shot:
      ok = TakeShot(step.text, error);
      break;
    case StepKind::Restart:
      ok = Restart(error);
      break;
    case StepKind::SettingsShot:
      ok = TakeSettingsShot(step.text, error);
      break;
    case StepKind::SettingsSet:
      OperateSettings(step);
      break;
    case StepKind::Backdrop: {
      // Read before play (ReadStepBackdrops), where a file that is no picture
      // stopped the run. A build without pictures reads none and goes on, as
      // it does past a shot.
      const auto found = stepBackdrops_.find(step.text);
      if (found == stepBackdrops_.end()) {
        Note("no backdrop '" + step.text + "': " +
             (ScreenshotComposer::Available() ? std::string("it was not read before the run")
                                              : ScreenshotComposer::WhyUnavailable()));
        break;
      }
      UseBackdrop(found->second);
      BackdropImage();
      break;
    }
    case StepKind::SettingsPage: {
      // As an unknown control: an error on the timeline, and the run goes on.
      std::string missing;
      if (!host_.SelectSettingsPage(step.text, missing)) Error(missing);
      break;
    }
  }
  Observe();
  CheckDisplayMethod();
  if (!ok) failedLine_ = step.line;
  return ok;
}

// A goal or a match end that shows nothing says so, with the first of the
// plugin's checks that held it back as far as the host can tell: from the
// game's state, the plugin's settings and the events it has heard, taken
// before this one, which may itself end the match.
void Runner::RunEvent(const Step& step) {
  const std::string name = ShortEventName(step.text);
  Observe();
  const std::uint64_t before = displayCalls_;
  eventHeard_ = WhatThePluginHeard(host_);
  host_.FireEvent(step.text);
  Observe();
  const bool ends = name == "match_ended" || name == "leave_match";
  if (!host_.IsLoaded() || !(name == "goal" || ends)) return;
  eventTrigger_ = ends ? Trigger::MatchEnd : Trigger::Goal;
  if (displayCalls_ == before) {
    Note("shows nothing; " + SilenceReport(host_, eventTrigger_, eventHeard_));
    return;
  }
  awaitingSight_ = true;
  unseenLooks_ = 0;
  eventTime_ = host_.Time().Now();
  eventFrame_ = host_.FrameCount();
  // A toast or a chat line is on the screen at once; text waits for a frame.
  Observe();
}

bool Runner::RunConsole(const Step& step, std::string& error) {
  const std::vector<std::string> words = WordsOf(step.text);
  if (!words.empty() && words[0] == "plugin") {
    const std::size_t start = step.text.find("plugin") + std::string("plugin").size();
    return RunPluginCommand(step.text.substr(start), error);
  }
  host::Console& console = host_.Cvars();
  const host::Console::Outcome outcome = console.Execute(step.text);
  std::string note;
  if (outcome == host::Console::Outcome::Unknown) {
    note = "console: no such command or variable";
  } else if (outcome == host::Console::Outcome::Refused) {
    note = "console: " + (console.Reply().empty() ? std::string("value refused") : console.Reply());
  } else if (!console.Reply().empty()) {
    note = "console: " + console.Reply();
  }
  if (!note.empty()) Note(note);
  return true;
}

// The host's own "plugin load|unload|reload NAME", answered as the host's
// console answers it. Loading is done here: a library that fails to load
// stops the run with the reason instead of going unnoticed.
bool Runner::RunPluginCommand(const std::string& arguments, std::string& error) {
  const host::SimulatedHost::PluginRequest request = host_.ReadPluginCommand(arguments);
  if (request.action.empty()) {
    Note("console: " + request.answer);
    return true;
  }
  if (request.action != "load" && host_.IsLoaded()) {
    // What the plugin was about to show goes with it.
    awaitingSight_ = false;
    const int settings = SavedPluginSettings(host_.Cvars());
    host_.Unload();
    ForgetDisplayMethod();
    Note("plugin unloaded");
    // The host forgets an unloaded plugin's variables: a config written from
    // now on lacks them, and the player's values are gone at the next start.
    Note("the plugin's " + std::to_string(settings) +
         " settings are no longer the host's and will not be saved; loaded again, it starts "
         "from its defaults");
  }
  return request.action == "unload" || LoadPlugin(error);
}

void Runner::ApplyState(const Step& step) {
  host::GameState& game = host_.Game();
  switch (step.key) {
    case StateKey::Mode:
      game.mode = step.mode;
      break;
    case StateKey::Replay:
      game.watchingReplay = step.number != 0;
      break;
    case StateKey::Spectator:
      game.spectator = step.number != 0;
      break;
    case StateKey::Controller:
      game.hasController = step.number != 0;
      break;
    case StateKey::Pri:
      game.hasPri = step.number != 0;
      break;
    case StateKey::Playlist:
      game.playlist = step.noPlaylist ? std::nullopt : std::optional<int>(step.number);
      break;
    case StateKey::Notifications:
      if (host::ConsoleVariable* notifications =
              host_.Cvars().Find(host::SimulatedHost::kNotificationsCvar)) {
        notifications->Set(step.number != 0 ? "1" : "0");
      }
      break;
  }
}

// The settings window open over the frame at this moment, its page showing
// the current values; closed again after the picture.
bool Runner::TakeSettingsShot(const std::string& fileName, std::string& error) {
  host_.Settings().SetOpen(true);
  // Dear ImGui lays a tab bar out on the frame after it first appears.
  AfterFrame();
  AfterFrame();
  const bool taken = TakeShot(fileName, error);
  host_.Settings().SetOpen(false);
  if (taken) NoteTextBoxesWithoutGlyphs();
  return taken;
}

// A text box on the page shown draws its variable's value in the host's own
// font: a character it has no glyph for is lost there as in a reminder, and
// gets the same note.
void Runner::NoteTextBoxesWithoutGlyphs() {
  const std::string shown = host_.Settings().SelectedPage();
  const ImFont* font = host_.Interface().HostWindowFont();
  for (const host::SettingsPage& page : host_.Settings().Pages()) {
    if (page.label != shown) continue;
    for (const host::SettingsItem& item : page.items) {
      if (item.kind != host::SettingsKind::TextBox) continue;
      const host::ConsoleVariable* variable = host_.Cvars().Find(item.cvar);
      if (!variable) continue;
      int count = 0;
      const std::string lost = CharactersWithoutGlyph(font, variable->text(), count);
      if (count == 0) continue;
      Note("settings: the text box " + host::Quoted(item.label) + " holds " +
           std::to_string(count) + (count == 1 ? " character" : " characters") +
           " without a glyph in the settings page's font (" + host::Printable(lost) +
           "), drawn there as " + DrawnInstead(font, lost));
    }
    return;
  }
}

// A control that cannot be operated is the player's mistake, not the run's
// end: it is reported, and the run goes on as the game would.
void Runner::OperateSettings(const Step& step) {
  std::string error;
  if (!host_.OperateSettings(step.text, step.hasValue, step.value, error)) Error(error);
}

void Runner::Error(const std::string& error) {
  ++stepErrors_;
  Observe();
  for (RunObserver* observer : observers_) observer->OnError(host_.Time().Now(), error);
}

bool Runner::TakeShot(const std::string& fileName, std::string& error) {
  std::string tooLarge;
  if (!PictureFits(host_.Screen(), tooLarge)) {
    error = "no picture " + fileName + ": " + tooLarge;
    return false;
  }
  // The picture is of the frame on screen. Before the first one, or when the
  // screen has changed size since the last, the game draws one now.
  const ImDrawData* frame = host_.LastDrawData();
  const Vector2 screen = host_.Screen();
  if (!frame || frame->DisplaySize.x != static_cast<float>(screen.X) ||
      frame->DisplaySize.y != static_cast<float>(screen.Y)) {
    AfterFrame();
  }
  // Without pictures the rest of the scenario still plays, and the step has
  // done all it does to the run, so a scenario gives the same transcript on
  // every build.
  if (!ScreenshotComposer::Available()) {
    Note("no picture " + fileName + ": " + ScreenshotComposer::WhyUnavailable());
    return true;
  }
  const std::filesystem::path path = outputFolder_ / fileName;
  // A picture reads the host's Dear ImGui context, which belongs to the GUI
  // side: with a render thread, it is taken there between two frames.
  composer_.SetBackdrop(backdrop_ ? backdrop_->For(host_.Screen()) : nullptr);
  BackdropImage();
  bool written = false;
  host_.OnGuiSide([&] { written = composer_.Write(host_, ui_, lastFrameTime_, path, error); });
  if (!written) {
    error = "no picture " + path.string() + ": " + error;
    return false;
  }
  if (std::find(picturesWritten_.begin(), picturesWritten_.end(), path) == picturesWritten_.end()) {
    picturesWritten_.push_back(path);
  }
  Note("picture written: " + path.string());
  return true;
}

bool Runner::Finish(std::string& error) {
  if (finished_) return true;
  finished_ = true;
  Observe();
  const bool written = host_.WriteConfig(error);
  for (RunObserver* observer : observers_) observer->OnFinish(host_.Time().Now());
  if (!written) return false;
  // Each error is on the timeline already; a run that had any did not end
  // well, though it went on as the game would.
  const std::size_t broken = host_.ContractErrors().size();
  std::vector<std::string> reasons;
  if (broken > 0) {
    reasons.push_back(std::to_string(broken) + (broken == 1 ? " call" : " calls") +
                      " broke the host's thread contract");
  }
  if (stepErrors_ > 0) {
    reasons.push_back(std::to_string(stepErrors_) +
                      (stepErrors_ == 1 ? " settings step" : " settings steps") +
                      " could not be done (a control greyed out or not there, a page not there)");
  }
  if (reasons.empty()) return true;
  error = reasons[0];
  for (std::size_t i = 1; i < reasons.size(); ++i) error += "; " + reasons[i];
  error += " (each is an error on the timeline)";
  return false;
}

}  // namespace sim
