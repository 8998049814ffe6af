#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/simulated_host.h"
#include "plugin/tallowmere.h"

// A simulated host with the real plugin module loaded at time 0.
class HostTest : public ::testing::Test {
 protected:
  static host::HostOptions Options();

  void SetUp() override;
  void TearDown() override;

  // Loaded and past the one-second ready timer.
  void MakeReady();
  void Set(const std::string& name, const std::string& value);
  // Game events by their full names.
  void Goal();
  void Countdown();
  void MatchEnded();
  void LeaveMatch();
  void ReplayBegin();
  void ReplayEnd();
  // Puts the game into an online match that has had its kickoff countdown.
  void StartOnlineMatch();

  std::string CurrentText();  // the overlay/canvas text drawn on a new frame
  std::vector<std::string> CallNamesSince(std::size_t mark);
  std::vector<host::Call> CallsSince(std::size_t mark);
  std::size_t Mark() { return host->Log().Size(); }
  // The loaded plugin object, for reading its fields.
  Tallowmere& Plugin() { return *static_cast<Tallowmere*>(host->Plugin()); }
  // Every call of one name since `mark`.
  std::vector<host::Call> Calls(const std::string& name, std::size_t mark = 0);

  std::unique_ptr<host::SimulatedHost> host;
};

namespace events {
inline const char* const kGoal = "Function TAGame.Ball_TA.Explode";
inline const char* const kReplayBegin = "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState";
inline const char* const kReplayEnd = "Function GameEvent_Soccar_TA.ReplayPlayback.EndState";
inline const char* const kCountdown = "Function GameEvent_Soccar_TA.Countdown.BeginState";
inline const char* const kMatchEnded = "Function TAGame.GameEvent_Soccar_TA.EventMatchEnded";
inline const char* const kLeaveMatch = "Function TAGame.GFxShell_TA.LeaveMatch";
}  // namespace events
