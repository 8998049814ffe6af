#include "runner.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "event_names.h"
#include "numbers.h"
#include "quoted.h"
#include "simulated_host.h"

namespace sim {

namespace {

const char* const kNotificationsCvar = "cl_notifications_enabled_beta";
const char* const kPreviewMethods[] = {"Default", "NewDefault", "Notification", "Chat"};
// Long enough for the overlay's hidden first frame, well inside the one
// second an example stays.
constexpr double kPreviewSettle = 0.25;
const std::string kPreviewMark = "preview: ";

std::vector<std::string> WordsOf(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

Step ConsoleStep(const std::string& line) {
  Step step;
  step.kind = StepKind::Console;
  step.text = line;
  step.source = "> " + line;
  return step;
}

}  // namespace

Runner::Runner(host::SimulatedHost& host, std::filesystem::path outputFolder)
    : host_(host), outputFolder_(std::move(outputFolder)) {
  host_.Time().OnFrame([this] { AfterFrame(); });
  host_.OnRemark([this](const std::string& remark) { Note(remark); });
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

void Runner::Observe() {
  // Each call is reported once and then forgotten: what the observers do not
  // write out is not kept, so a long run's memory stays flat.
  host::CallLog& log = host_.Log();
  for (const host::Call& call : log.Calls()) {
    for (RunObserver* observer : observers_) observer->OnCall(call);
    // A toast, a chat line, or the timer that clears on-screen text: the
    // plugin put something up.
    if (call.name == "Toast" || call.name == "LogToChatbox" || call.name == "SetTimeout") {
      ++displayCalls_;
    }
  }
  log.Clear();
  const double now = host_.Time().Now();
  // A call on a thread the host does not allow it on, reported after the
  // calls that led to it.
  for (const std::string& error : host_.TakeNewContractErrors()) {
    for (RunObserver* observer : observers_) observer->OnError(now, error);
  }
  ui_.Collect(host_);
  Screen next = LookAt(host_, ui_, now, screen_);
  if (awaitingSight_) CheckAwaitedSight(next);
  if (SameView(next, screen_)) return;
  screen_ = std::move(next);
  for (RunObserver* observer : observers_) observer->OnScreen(now, screen_);
}

void Runner::CheckAwaitedSight(const Screen& next) {
  for (const VisibleMessage& message : next.messages) {
    if (message.since >= eventTime_) {
      awaitingSight_ = false;
      return;
    }
  }
  if (host_.FrameCount() <= eventFrame_) return;
  awaitingSight_ = false;
  std::string note;
  for (const UnseenText& unseen : next.unseen) {
    switch (unseen.why) {
      case UnseenText::Why::FirstFrame:
        // Shown from the window's second frame on: look again then.
        awaitingSight_ = true;
        eventFrame_ = host_.FrameCount();
        return;
      case UnseenText::Why::Blank:
        note = "shows an empty reminder by " + unseen.method + ": nothing to see";
        break;
      case UnseenText::Why::NoSize:
        note = "shows " + host::Quoted(unseen.text) + " by " + unseen.method +
               " at a size of nothing: nothing to see";
        break;
      case UnseenText::Why::OffScreen:
        note = "shows a reminder by " + unseen.method + " in a window at (" +
               host::FormatPixels(unseen.rect.x) + ", " + host::FormatPixels(unseen.rect.y) +
               "), off the screen: nothing to see";
        break;
    }
  }
  if (note.empty()) {
    for (const VisibleMessage& message : next.messages) {
      if (message.method != "Default" && message.method != "NewDefault") continue;
      note = "shows " + host::Quoted(message.drawn) + " by " + message.method +
             " again: it is on the screen already, and stays";
    }
  }
  if (note.empty()) note = "shows nothing; " + HostReport();
  // Written straight to the observers: Note would look at the screen again.
  for (RunObserver* observer : observers_) observer->OnNote(host_.Time().Now(), note);
}

std::string Runner::HostReport() {
  const std::map<std::string, double>& fired = host_.FiredSinceLoad();
  const auto lastFired = [&fired](const char* shortName) {
    const std::optional<std::string> name = ResolveEventName(shortName);
    const auto found = name ? fired.find(*name) : fired.end();
    return found == fired.end() ? -1.0 : found->second;
  };
  const auto yesNo = [](bool value) { return value ? "yes" : "no"; };
  const double countdown = lastFired("countdown");
  const double matchEnd = std::max(lastFired("match_ended"), lastFired("leave_match"));
  const double replayBegin = lastFired("replay_begin");
  const host::GameState& game = host_.Game();
  std::string report = std::string("the game reports mode ") + host::ModeName(game.mode) +
                       ", countdown since the plugin was loaded " + yesNo(countdown >= 0.0);
  if (countdown >= 0.0 && matchEnd >= countdown) report += " (a match has ended since)";
  report += std::string(", goal replay since the plugin was loaded ") +
            yesNo(replayBegin >= 0.0 && replayBegin > lastFired("replay_end")) +
            ", watched replay " + yesNo(game.watchingReplay) + ", spectator " +
            yesNo(game.spectator) + ", playlist " +
            (game.playlist ? std::to_string(*game.playlist) : std::string("none"));
  std::string changed;
  for (const host::ConsoleVariable* variable : host_.Cvars().Variables()) {
    if (!variable->ownedByPlugin()) continue;
    const std::string& byDefault = variable->registration().defaultValue;
    if (variable->text() == byDefault) continue;
    changed += (changed.empty() ? "" : ", ") + variable->registration().name + " " +
               host::Quoted(variable->text()) + " (default " + host::Quoted(byDefault) + ")";
  }
  report += "; the plugin's settings that differ from their defaults: " +
            (changed.empty() ? std::string("none") : changed);
  return report;
}

// After what led to it has been reported.
void Runner::Note(const std::string& note) {
  Observe();
  for (RunObserver* observer : observers_) observer->OnNote(host_.Time().Now(), note);
}

bool Runner::LoadPlugin(std::string& error) {
  if (!host_.Load(error)) {
    error = "cannot load the plugin: " + error;
    return false;
  }
  Note("plugin loaded");
  return true;
}

bool Runner::Start(const Scenario& scenario, std::string& error) {
  if (startConfig_.empty()) return scenario.LoadsPluginItself() || LoadPlugin(error);
  host::ConfigRun run;
  const bool started = scenario.LoadsPluginItself() ? host_.RunConfig(startConfig_, run, error)
                                                    : host_.Start(startConfig_, run, error);
  if (!started && !host_.IsLoaded()) error = "cannot load the plugin: " + error;
  return started;
}

bool Runner::Restart(std::string& error) {
  awaitingSight_ = false;
  host::ConfigRun run;
  return host_.Restart(run, error);
}

bool Runner::Play(const Scenario& scenario, std::string& error) {
  if (!Start(scenario, error)) return false;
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
    case StepKind::SettingsPage: {
      // As an unknown control: an error on the timeline, and the run goes on.
      std::string missing;
      if (!host_.SelectSettingsPage(step.text, missing)) Error(missing);
      break;
    }
  }
  Observe();
  if (!ok) failedLine_ = step.line;
  return ok;
}

// A goal or a match end that shows nothing says so, with what the host knows
// at that moment; why the plugin held back is the plugin's to know.
void Runner::RunEvent(const Step& step) {
  const std::string name = ShortEventName(step.text);
  Observe();
  const std::uint64_t before = displayCalls_;
  host_.FireEvent(step.text);
  Observe();
  const bool ends = name == "match_ended" || name == "leave_match";
  if (!host_.IsLoaded() || !(name == "goal" || ends)) return;
  if (displayCalls_ == before) {
    Note("shows nothing; " + HostReport());
    return;
  }
  awaitingSight_ = true;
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
    note = "console: value refused";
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
    host_.Unload();
    Note("plugin unloaded");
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
      if (host::ConsoleVariable* notifications = host_.Cvars().Find(kNotificationsCvar)) {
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
  return taken;
}

// A control that cannot be operated is the player's mistake, not the run's
// end: it is reported, and the run goes on as the game would.
void Runner::OperateSettings(const Step& step) {
  std::string error;
  if (!host_.OperateSettings(step.text, step.hasValue, step.value, error)) Error(error);
}

void Runner::Error(const std::string& error) {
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
  bool written = false;
  host_.OnGuiSide([&] { written = composer_.Write(host_, ui_, lastFrameTime_, path, error); });
  if (!written) {
    error = "no picture " + path.string() + ": " + error;
    return false;
  }
  Note("picture written: " + path.string());
  return true;
}

bool Runner::Preview(std::string& error) {
  if (!host_.IsLoaded()) {
    error = "--preview needs the plugin loaded at the end of the scenario";
    return false;
  }
  // The pictures change the method; the player's own comes back after them.
  const host::ConsoleVariable* chosen = host_.Cvars().Find("display_message_method");
  const std::string playersMethod = chosen ? chosen->text() : std::string();
  // The previews start from a clean screen: no toast or chat line of the
  // scenario shows in their pictures. Their steps are marked as the
  // preview's, apart from the scenario's own.
  Observe();
  ui_.Clear();
  Note("--preview: \"Example text!\" by each display method, from a clean screen");
  // Past the plugin's first second, when it starts showing messages.
  host_.Advance(1.0 + kPreviewSettle);
  // The settings page first, greyed as the player's own method has it.
  Step page;
  page.kind = StepKind::SettingsShot;
  page.text = "preview-settings.png";
  page.source = "settings shot " + page.text;
  if (!Run(page, error)) return false;
  for (const char* method : kPreviewMethods) {
    Step change = ConsoleStep(std::string("display_message_method ") + method);
    change.source = kPreviewMark + change.source;
    if (!Run(change, error)) return false;
    host_.Advance(kPreviewSettle);
    Step shot;
    shot.kind = StepKind::Shot;
    shot.text = std::string("preview-") + method + ".png";
    shot.source = kPreviewMark + ("shot " + shot.text);
    if (!Run(shot, error)) return false;
    // Lets the example go before the next method shows its own.
    host_.Advance(1.0);
  }
  if (chosen && host_.Cvars().Find("display_message_method") &&
      playersMethod != kPreviewMethods[std::size(kPreviewMethods) - 1]) {
    Step back = ConsoleStep("display_message_method " + host::Console::QuoteValue(playersMethod));
    back.source = kPreviewMark + back.source;
    if (!Run(back, error)) return false;
  }
  Observe();
  return true;
}

bool Runner::Finish(std::string& error) {
  if (finished_) return true;
  finished_ = true;
  Observe();
  const bool written = host_.WriteConfig(error);
  for (RunObserver* observer : observers_) observer->OnFinish(host_.Time().Now());
  return written;
}

}  // namespace sim
