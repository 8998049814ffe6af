#include "silence.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "event_names.h"
#include "host/console/quoted.h"
#include "host/simulated_host.h"

namespace sim {

namespace {

// The plugin shows nothing in its first second after loading.
constexpr double kReadyAfter = 1.0;
// Playlist 9 has no goal reminders.
constexpr int kExcludedPlaylist = 9;
const char* const kMethods[] = {"Default", "NewDefault", "Notification", "Chat"};

const char* YesNo(bool value) {
  return value ? "yes" : "no";
}

bool FlagOn(host::SimulatedHost& host, const char* name) {
  const host::ConsoleVariable* variable = host.Cvars().Find(name);
  return variable && variable->flag();
}

std::string CountdownFact(const HeardSinceLoad& heard) {
  return heard.matchEnded ? "a kickoff countdown since the last match end"
                          : "a kickoff countdown since the plugin was loaded";
}

// The goal's checks, in the plugin's order; empty when all pass.
std::string GoalHeldBack(host::SimulatedHost& host, const HeardSinceLoad& heard) {
  const host::GameState& game = host.Game();
  if (heard.replayPlaying) return "a goal replay is playing";
  if (!heard.countdown) return "no " + CountdownFact(heard).substr(2);
  if (game.IsInCustomTraining()) return "the game is in custom training";
  if (game.IsInFreeplay()) return "the game is in freeplay";
  if (!game.IsInOnlineGame() && !game.IsInGame()) {
    return std::string("the game is in no online or offline match (mode ") +
           host::ModeName(game.mode) + ")";
  }
  if (game.IsInReplay()) return "the game reports a replay being watched";
  // Without a player controller or its player information the plugin cannot
  // ask, and lets the goal through.
  if (game.hasController && game.hasPri && game.spectator) return "the player is spectating";
  // In the menus there is no game in progress to ask for its playlist.
  if (game.mode != host::Mode::Menu && game.playlist == kExcludedPlaylist) {
    return "the match is in playlist 9, which has no goal reminders";
  }
  if (!FlagOn(host, "show_goal_messages")) return "goal reminders are off (show_goal_messages)";
  return {};
}

// The match end's checks: none of the goal's but the countdown.
std::string MatchEndHeldBack(host::SimulatedHost& host, const HeardSinceLoad& heard) {
  if (!heard.countdown) return "no " + CountdownFact(heard).substr(2);
  if (!FlagOn(host, "show_game_finished_messages")) {
    return "match-end reminders are off (show_game_finished_messages)";
  }
  return {};
}

// What stops a reminder once picked: the plugin's first second, and a
// method that names none.
std::string DisplayHeldBack(host::SimulatedHost& host) {
  if (host.Time().Now() - host.LoadedAt() < kReadyAfter) {
    return "the plugin is not ready yet: it shows nothing in its first second after loading";
  }
  const host::ConsoleVariable* method = host.Cvars().Find("display_message_method");
  return method ? DisplayMethodProblem(method->text()) : std::string();
}

std::string ChangedSettings(host::SimulatedHost& host) {
  std::string changed;
  for (const host::ConsoleVariable* variable : host.Cvars().Variables()) {
    if (!variable->ownedByPlugin()) continue;
    const std::string& byDefault = variable->registration().defaultValue;
    if (variable->text() == byDefault) continue;
    changed += (changed.empty() ? "" : ", ") + variable->registration().name + " " +
               host::Quoted(variable->text());
  }
  return changed.empty() ? std::string("none") : changed;
}

}  // namespace

HeardSinceLoad WhatThePluginHeard(const host::SimulatedHost& host) {
  const auto& fired = host.FiredSinceLoad();
  // Where the event last came among those fired; 0 when it has not.
  const auto order = [&fired](const char* shortName) -> std::uint64_t {
    const std::optional<std::string> name = ResolveEventName(shortName);
    const auto found = name ? fired.find(*name) : fired.end();
    return found == fired.end() ? 0 : found->second.order;
  };
  const std::uint64_t lastEnd = std::max(order("match_ended"), order("leave_match"));
  HeardSinceLoad heard;
  heard.replayPlaying = order("replay_begin") > order("replay_end");
  heard.matchEnded = lastEnd > 0;
  heard.countdown = order("countdown") > lastEnd;
  return heard;
}

std::string DisplayMethodProblem(const std::string& value) {
  for (const char* method : kMethods) {
    if (value == method) return {};
  }
  return host::Quoted(value) +
         " names no display method (Default, NewDefault, Notification, Chat; case and spaces "
         "count)";
}

std::string SilenceReport(host::SimulatedHost& host, Trigger trigger, const HeardSinceLoad& heard) {
  std::string why =
      trigger == Trigger::Goal ? GoalHeldBack(host, heard) : MatchEndHeldBack(host, heard);
  if (why.empty()) why = DisplayHeldBack(host);
  why = why.empty() ? "passed every check of the plugin's that the host can see"
                    : "held back: " + why;
  const host::GameState& game = host.Game();
  return why + "; the plugin has seen since it was loaded: a goal replay is " +
         "playing: " + YesNo(heard.replayPlaying) + ", " + CountdownFact(heard) + ": " +
         YesNo(heard.countdown) + "; the game reports mode " + host::ModeName(game.mode) +
         ", watched replay " + YesNo(game.watchingReplay) + ", spectator " + YesNo(game.spectator) +
         ", playlist " + (game.playlist ? std::to_string(*game.playlist) : std::string("none")) +
         "; the plugin's settings that differ from their defaults: " + ChangedSettings(host);
}

}  // namespace sim
