// --preview: "Example text!" by every display method, then each of the
// player's own reminders, pictured one by one.

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backdrop.h"
#include "event_names.h"
#include "host/console/quoted.h"
#include "host/drawing/contrast.h"
#include "host/simulated_host.h"
#include "preview_files.h"
#include "preview_table.h"
#include "runner.h"
#include "silence.h"

namespace sim {

namespace {

const char* const kPreviewMethods[] = {"Default", "NewDefault", "Notification", "Chat"};
// Long enough for the overlay's hidden first frame, well inside the one
// second an example stays.
constexpr double kPreviewSettle = 0.25;
// A match's reminder stays four seconds; a moment more and it has gone.
constexpr double kReminderSeconds = 4.5;
const std::string kPreviewMark = "preview: ";

// A message list's items as the plugin splits it: at each comma (inside
// quotes too), nothing trimmed, and no empty item after a trailing comma.
std::vector<std::string> ListItems(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t comma = text.find(',', start);
    items.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// The notes that hold for a whole list, or for the preview itself, as plain
// words: a list whose switch is off never shows, an empty list still puts
// up an empty reminder, and combining is set aside.
std::vector<std::string> ListNotes(const std::function<std::string(const std::string&)>& valueOf) {
  std::vector<std::string> notes;
  struct List {
    const char* variable;
    const char* switchVariable;
    const char* event;
  };
  for (const List& list :
       {List{"goal_messages", "show_goal_messages", "goal"},
        List{"game_finished_messages", "show_game_finished_messages", "match end"}}) {
    if (valueOf(list.switchVariable) == "0") {
      notes.push_back(std::string(list.switchVariable) + " is 0: in the game, the " + list.event +
                      " reminders never show; the preview shows them as if it were 1");
    }
    if (valueOf(list.variable).empty()) {
      notes.push_back(std::string(list.variable) + " is empty: at every " + list.event +
                      " the game still shows a reminder with no text: an empty toast by "
                      "Notification, an empty chat line by Chat, and nothing to see by Default "
                      "or NewDefault");
    }
  }
  if (valueOf("combine_messages") != "0" && !valueOf("combine_messages").empty()) {
    notes.push_back("combine_messages is " + valueOf("combine_messages") +
                    ": in the game each event picks from both lists; the preview sets it aside "
                    "and shows each list at its own event");
  }
  return notes;
}

Step PreviewStep(StepKind kind, const std::string& text, const std::string& source) {
  Step step;
  step.kind = kind;
  step.text = text;
  step.source = kPreviewMark + source;
  return step;
}

// How text of `sample`'s colour and size reads over the middle of each of
// the test card's bright, mid-grey and dark bands (the top quarter, the
// third and the bottom quarter of its height), as one note: the card is no
// picture of the player's game, so no reminder is judged over it.
std::string TestCardNote(const Backdrop& card, const VisibleMessage& sample) {
  const host::Picture& picture = card.Original();
  struct Band {
    const char* name;
    double middle;  // of the height
  };
  std::string figures;
  for (const Band& band : {Band{"bright", 0.125}, Band{"mid-grey", 0.625}, Band{"dark", 0.875}}) {
    const std::size_t at = (static_cast<std::size_t>(band.middle * picture.height) *
                                static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(picture.width / 2)) *
                           3;
    if (picture.rgb.size() < at + 3) return {};
    host::Image patch;
    patch.width = patch.height = 1;
    patch.rgba = {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2], 255};
    const host::TextContrast contrast =
        host::MeasureContrast(patch, {host::GlyphQuad{0.0f, 0.0f, 1.0f, 1.0f}}, sample.colour);
    figures += std::string(figures.empty()     ? ""
                           : band.middle > 0.8 ? " and "
                                               : ", ") +
               host::FormatContrast(contrast.typical) + " over its " + band.name + " band";
  }
  return "over the test card, which is no picture of your game, no reminder is judged readable "
         "or not: by " +
         sample.method + ", text of this colour and size reads " + figures + ", where " +
         host::FormatContrast(sample.readability.least) + " is the least it needs";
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
  summary_ = PreviewSummary{};
  // Pictures an earlier preview left would stand beside this one's.
  int removed = 0;
  if (!RemoveOldPreviewPictures(outputFolder_, removable_, removed, error)) return false;
  if (removed > 0) {
    Note("--preview: removed " + std::to_string(removed) + " picture" + (removed == 1 ? "" : "s") +
         " an earlier preview left in " + outputFolder_.string());
  }
  // A game is seldom a flat dark blue behind a reminder: without a picture
  // of the player's, the preview's are drawn over the test card.
  if (!backdrop_ && previewBackdrop_) {
    Note(
        "--preview: the pictures are drawn over the test card (bright, mid-grey and dark "
        "bands; --backdrop FILE draws them over a screenshot of your own)");
    UseBackdrop(previewBackdrop_, false);
  }
  Observe();
  ui_.Clear();
  Note("--preview: \"Example text!\" by each display method, from a clean screen");
  // Past the plugin's first second, when it starts showing messages, and
  // until a reminder still on the screen by Default or NewDefault has gone:
  // the settings picture is of a clean screen too.
  host_.Advance(1.0 + kPreviewSettle);
  for (double waited = 0.0; waited < kReminderSeconds && OnScreenTextShows(); waited += 0.25) {
    host_.Advance(0.25);
  }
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
  const std::vector<std::string> goalItems = ListItems(valueOf("goal_messages"));
  const std::vector<std::string> endItems = ListItems(valueOf("game_finished_messages"));
  const int goals = static_cast<int>(goalItems.size());
  const int ends = static_cast<int>(endItems.size());
  summary_.notes = ListNotes(valueOf);
  for (const std::string& note : summary_.notes) Note("--preview: " + note);
  if (goals + ends == 0) {
    Note("--preview: the reminder lists are empty: no reminder of the player's to show");
    return true;
  }
  // What stops a list in the game, whatever its items say.
  const auto stoppedBy = [&](const char* switchVariable) {
    if (valueOf(switchVariable) == "0") return std::string(switchVariable) + " 0";
    const std::string method = valueOf(kMethodCvar);
    if (!DisplayMethodProblem(method).empty()) {
      return std::string(kMethodCvar) + " " + host::Quoted(method) + ", which names no method";
    }
    return std::string();
  };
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
  auto forPreview = settings;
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
  const auto notPictured = [&](const char* list, int item, const std::string& text,
                               const char* switchVariable) {
    ReminderRow row;
    row.list = list;
    row.item = item;
    row.text = text;
    row.sight = ReminderRow::Sight::NotPictured;
    row.shows = "not shown: past the first " + std::to_string(picturedPerList_) + " of its list";
    row.stoppedBy = stoppedBy(switchVariable);
    summary_.rows.push_back(std::move(row));
  };
  // A reminder measured over the backdrop, for the test card's note.
  std::optional<VisibleMessage> measured;
  const auto show = [&](const std::string& event, const std::string& what, int item, int items,
                        const std::string& picture) {
    Observe();
    ui_.Clear();
    const std::string number = std::to_string(item) + " of " + std::to_string(items);
    const double eventTime = host_.Time().Now();
    if (!Run(PreviewStep(StepKind::Event, event,
                         "event " + ShortEventName(event) + " (" + what + " " + number + ")"),
             error)) {
      return false;
    }
    host_.Advance(kPreviewSettle);
    if (!Run(PreviewStep(StepKind::Shot, picture, "shot " + picture), error)) return false;
    const bool goalList = event == goal;
    ReminderRow row = ReadReminder(screen_, eventTime, host_.Interface().WindowFont(),
                                   host_.Interface().CanvasFont());
    row.list = goalList ? "goal" : "match end";
    row.item = item;
    row.text = (goalList ? goalItems : endItems)[static_cast<std::size_t>(item - 1)];
    row.picture = picture;
    for (const VisibleMessage& message : screen_.messages) {
      if (!measured && message.since >= eventTime &&
          message.readability.kind == Readability::Kind::Measured) {
        measured = message;
      }
    }
    row.stoppedBy = stoppedBy(goalList ? "show_goal_messages" : "show_game_finished_messages");
    summary_.rows.push_back(std::move(row));
    // Until the reminder has gone: the next one is seen on its own.
    host_.Advance(kReminderSeconds);
    return true;
  };
  bool ok = Run(PreviewStep(StepKind::Event, countdown, "event countdown"), error);
  for (int item = 1; ok && item <= goals; ++item) {
    if (item > picturedPerList_) {
      notPictured("goal", item, goalItems[static_cast<std::size_t>(item - 1)],
                  "show_goal_messages");
      continue;
    }
    ok = show(goal, "goal reminder", item, goals, "preview-goal-" + std::to_string(item) + ".png");
  }
  for (int item = 1; ok && item <= ends; ++item) {
    if (item > picturedPerList_) {
      notPictured("match end", item, endItems[static_cast<std::size_t>(item - 1)],
                  "show_game_finished_messages");
      continue;
    }
    ok = Run(PreviewStep(StepKind::Event, countdown, "event countdown"), error) &&
         show(matchEnded, "match-end reminder", item, ends,
              "preview-match-end-" + std::to_string(item) + ".png");
  }
  if (!ok) return false;
  const bool estimated = std::any_of(
      summary_.rows.begin(), summary_.rows.end(),
      [](const auto& row) { return row.sight == ReminderRow::Sight::Cut && row.standInFont; });
  if (estimated) {
    summary_.notes.push_back(
        "Default, toasts and chat are drawn here in stand-in fonts (DejaVu Sans, and WenQuanYi "
        "for Chinese, Japanese and Korean): where a reminder is cut, and what of it shows, are "
        "estimates; the game's own font decides");
  }
  if (backdrop_ && !backdropChosen_ && measured) {
    const std::string note = TestCardNote(*backdrop_, *measured);
    if (!note.empty()) summary_.notes.push_back(note);
  }
  for (const int items : {goals, ends}) {
    if (items > picturedPerList_) {
      summary_.notes.push_back("a list of " + std::to_string(items) + " reminders: the first " +
                               std::to_string(picturedPerList_) +
                               " are pictured, and the rest are listed without pictures");
    }
  }
  Observe();
  ui_.Clear();
  // The player's own picking and switches, in a plugin loaded afresh as the
  // game starts it: the preview's picks in turn leave no index behind.
  awaitingSight_ = false;
  host_.Unload();
  ForgetDisplayMethod();
  if (!host_.Load(error)) {
    error = "cannot load the plugin again after the reminders' preview: " + error;
    return false;
  }
  for (const auto& [name, value] : settings) {
    host_.Cvars().Execute(name + " " + host::Console::QuoteValue(value));
  }
  CheckDisplayMethod();
  Note(
      "--preview: the plugin is loaded afresh with the player's settings, as the game starts "
      "it");
  game.mode = mode;
  game.watchingReplay = watchingReplay;
  game.spectator = spectator;
  game.playlist = playlist;
  Observe();
  return true;
}

}  // namespace sim

namespace sim {

bool Runner::OnScreenTextShows() const {
  for (const VisibleMessage& message : screen_.messages) {
    if (message.method == "Default" || message.method == "NewDefault") return true;
  }
  return false;
}

}  // namespace sim
