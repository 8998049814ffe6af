// --preview: "Example text!" by every display method, then each of the
// player's own reminders, pictured one by one.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "event_names.h"
#include "host/console/quoted.h"
#include "host/simulated_host.h"
#include "runner.h"

namespace sim {

namespace {

const char* const kPreviewMethods[] = {"Default", "NewDefault", "Notification", "Chat"};
// Long enough for the overlay's hidden first frame, well inside the one
// second an example stays.
constexpr double kPreviewSettle = 0.25;
// A match's reminder stays four seconds; a moment more and it has gone.
constexpr double kReminderSeconds = 4.5;
const std::string kPreviewMark = "preview: ";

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

}  // namespace sim
