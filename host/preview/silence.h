#pragma once

#include <string>

namespace host {
class SimulatedHost;
}

namespace sim {

// What the loaded plugin has heard of the game, from the events this host
// fired to it since it was loaded: a plugin loaded again has heard nothing.
struct HeardSinceLoad {
  bool replayPlaying = false;  // a goal replay began and has not ended
  bool matchEnded = false;     // a match end or leave has come
  // A kickoff countdown since the last match end, or since the load when
  // no match has ended.
  bool countdown = false;
};
HeardSinceLoad WhatThePluginHeard(const host::SimulatedHost& host);

// Empty when `value` names a display method as the plugin compares it,
// exactly; else why it names none.
std::string DisplayMethodProblem(const std::string& value);

enum class Trigger { Goal, MatchEnd };

// Why a goal or a match end showed nothing, as the host can tell from what
// it sees: "held back: " and the first of the plugin's checks that stops
// it, in the order the plugin makes them (or that it passed them all), then
// what the plugin has heard
// (`heard`, taken before the event), what the game reports and the plugin's
// settings that differ from their defaults.
std::string SilenceReport(host::SimulatedHost& host, Trigger trigger, const HeardSinceLoad& heard);

}  // namespace sim
