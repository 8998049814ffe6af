#include "runner.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "event_names.h"
#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/simulated_host.h"
#include "silence.h"

namespace sim {

namespace {

const char* const kNotificationsCvar = "cl_notifications_enabled_beta";
const char* const kPreviewMethods[] = {"Default", "NewDefault", "Notification", "Chat"};
// Long enough for the overlay's hidden first frame, well inside the one
// second an example stays.
constexpr double kPreviewSettle = 0.25;
// A match's reminder stays four seconds; a moment more and it has gone.
constexpr double kReminderSeconds = 4.5;
const std::string kPreviewMark = "preview: ";
const std::string kMethodCvar = "display_message_method";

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

// How many items a message list's text holds, as the plugin splits it: at
// each comma, nothing trimmed, and no empty item after a trailing comma.
int ListItems(const std::string& text) {
  if (text.empty()) return 0;
  const auto commas = std::count(text.begin(), text.end(), ',');
  return static_cast<int>(commas) + 1 - (text.back() == ',' ? 1 : 0);
}

Step PreviewStep(StepKind kind, const std::string& text, const std::string& source) {
  Step step;
  step.kind = kind;
  step.text = text;
  step.source = kPreviewMark + source;
  return step;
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
  if (note.empty()) note = "shows nothing; " + SilenceReport(host_, eventTrigger_, eventHeard_);
  // Written straight to the observers: Note would look at the screen again.
  for (RunObserver* observer : observers_) observer->OnNote(host_.Time().Now(), note);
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
  if (!started && !host_.IsLoaded()) error = "cannot load the plugin: " + error;
  return started;
}

bool Runner::Restart(std::string& error) {
  awaitingSight_ = false;
  ForgetDisplayMethod();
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
  CheckDisplayMethod();
  if (!ok) failedLine_ = step.line;
  return ok;
}

void Runner::CheckDisplayMethod() {
  const host::ConsoleVariable* method = host_.Cvars().Find(kMethodCvar);
  if (method == methodSeen_ && (!method || method->Stores() == methodStores_)) return;
  methodSeen_ = method;
  if (!method) return;
  methodStores_ = method->Stores();
  const std::string problem = DisplayMethodProblem(method->text());
  if (!problem.empty()) Note(problem);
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
  return PreviewReminders(error);
}

// Every item of both lists as the game will show it: by the player's method
// and layout, through the plugin itself. A plugin loaded afresh with the
// player's settings, picking in turn (`Indexed`) from the first item, shows
// item N at the Nth event; each is shown from a clean screen in a match
// that lets it through, and pictured, and the timeline's line for it says
// what shows, what is cut and which characters are lost.
bool Runner::PreviewReminders(std::string& error) {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const host::ConsoleVariable* variable : host_.Cvars().Variables()) {
    if (!variable->ownedByPlugin() || !variable->registration().flagB) continue;
    settings.emplace_back(variable->registration().name, variable->text());
  }
  const auto valueOf = [&settings](const std::string& name) {
    for (const auto& [key, value] : settings) {
      if (key == name) return value;
    }
    return std::string();
  };
  const int goals = ListItems(valueOf("goal_messages"));
  const int ends = ListItems(valueOf("game_finished_messages"));
  if (goals + ends == 0) {
    Note("--preview: the reminder lists are empty: no reminder of the player's to show");
    return true;
  }
  Note("--preview: the player's " + std::to_string(goals) + " goal and " + std::to_string(ends) +
       " match-end reminders by " + host::Quoted(valueOf(kMethodCvar)) +
       ", each from a clean screen, through the plugin loaded afresh with the player's "
       "settings and picking each list in turn");
  // The game as the scenario left it comes back afterwards.
  host::GameState& game = host_.Game();
  const host::Mode mode = game.mode;
  const bool watchingReplay = game.watchingReplay;
  const bool spectator = game.spectator;
  const std::optional<int> playlist = game.playlist;

  // The fresh plugin: unloaded and loaded here rather than by the console,
  // since the player's values are put back at once, as a config would.
  awaitingSight_ = false;
  host_.Unload();
  ForgetDisplayMethod();
  if (!host_.Load(error)) {
    error = "cannot load the plugin for the reminders' preview: " + error;
    return false;
  }
  std::vector<std::pair<std::string, std::string>> forPreview = settings;
  for (auto& [name, value] : forPreview) {
    if (name == "pick_message_method") value = "Indexed";
    if (name == "combine_messages") value = "0";
    if (name == "show_goal_messages" || name == "show_game_finished_messages") value = "1";
  }
  for (const auto& [name, value] : forPreview) {
    host_.Cvars().Execute(name + " " + host::Console::QuoteValue(value));
  }
  CheckDisplayMethod();
  game.mode = host::Mode::Online;
  game.watchingReplay = false;
  game.spectator = false;
  game.playlist = 0;
  // Past the plugin's first second, when it starts showing messages.
  host_.Advance(1.0 + kPreviewSettle);

  const std::string goal = *ResolveEventName("goal");
  const std::string countdown = *ResolveEventName("countdown");
  const std::string matchEnded = *ResolveEventName("match_ended");
  const auto show = [&](const std::string& event, const std::string& what, int item, int items,
                        const std::string& picture) {
    Observe();
    ui_.Clear();
    const std::string number = std::to_string(item) + " of " + std::to_string(items);
    if (!Run(PreviewStep(StepKind::Event, event,
                         "event " + ShortEventName(event) + " (" + what + " " + number + ")"),
             error)) {
      return false;
    }
    host_.Advance(kPreviewSettle);
    if (!Run(PreviewStep(StepKind::Shot, picture, "shot " + picture), error)) return false;
    // Until the reminder has gone: the next one is seen on its own.
    host_.Advance(kReminderSeconds);
    return true;
  };
  bool ok = Run(PreviewStep(StepKind::Event, countdown, "event countdown"), error);
  for (int item = 1; ok && item <= goals; ++item) {
    ok = show(goal, "goal reminder", item, goals, "preview-goal-" + std::to_string(item) + ".png");
  }
  for (int item = 1; ok && item <= ends; ++item) {
    ok = Run(PreviewStep(StepKind::Event, countdown, "event countdown"), error) &&
         show(matchEnded, "match-end reminder", item, ends,
              "preview-match-end-" + std::to_string(item) + ".png");
  }
  if (!ok) return false;
  Observe();
  ui_.Clear();
  // The player's own picking and switches, as the game will start with them.
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const auto& [name, value] = settings[i];
    if (forPreview[i].second != value) {
      host_.Cvars().Execute(name + " " + host::Console::QuoteValue(value));
    }
  }
  game.mode = mode;
  game.watchingReplay = watchingReplay;
  game.spectator = spectator;
  game.playlist = playlist;
  Observe();
  return true;
}

bool Runner::Finish(std::string& error) {
  if (finished_) return true;
  finished_ = true;
  Observe();
  const bool written = host_.WriteConfig(error);
  for (RunObserver* observer : observers_) observer->OnFinish(host_.Time().Now());
  if (!written) return false;
  // Each error is on the timeline already; a run that had any did not end well.
  const std::size_t broken = host_.ContractErrors().size();
  if (broken == 0) return true;
  error = std::to_string(broken) + (broken == 1 ? " call" : " calls") +
          " broke the host's thread contract (each is an error on the timeline)";
  return false;
}

}  // namespace sim
