// When a wellness message is due: goals in a real match, and the end of one.

#include "plugin/tallowmere.h"

namespace {

constexpr float kMatchMessageSeconds = 4.0f;
// Excluded from goal messages: the only playlist number that is.
constexpr int kExcludedPlaylist = 9;

bool IsSpectating(GameWrapper& game) {
  PlayerControllerWrapper controller = game.GetPlayerController();
  if (!controller) return false;
  PriWrapper pri = controller.GetPRI();
  return pri && pri.IsSpectator();
}

bool IsInExcludedPlaylist(GameWrapper& game) {
  ServerWrapper state = game.GetCurrentGameState();
  if (!state) return false;
  GameSettingPlaylistWrapper playlist = state.GetPlaylist();
  return playlist && playlist.GetPlaylistId() == kExcludedPlaylist;
}

}  // namespace

void Tallowmere::OnReplayBegin() { inReplay = true; }
void Tallowmere::OnReplayEnd() { inReplay = false; }
void Tallowmere::OnCountdownBegin() { matchActive = true; }

void Tallowmere::OnGoalScored() {
  // The ball explodes again during the goal replay; one goal, one message.
  if (inReplay) return;
  if (!matchActive) return;
  GameWrapper& game = *gameWrapperRef;
  if (game.IsInCustomTraining()) return;
  if (game.IsInFreeplay()) return;
  if (!game.IsInOnlineGame() && !game.IsInGame()) return;
  if (game.IsInReplay()) return;
  if (IsSpectating(game)) return;
  if (IsInExcludedPlaylist(game)) return;
  if (!*showGoalMessages) return;
  DisplayMessage(PickMessage(0), kMatchMessageSeconds);
}

// Match end and leaving the match both land here; whichever comes first ends
// the match, so a match gives at most one message.
void Tallowmere::OnGameFinished() {
  if (!matchActive) return;
  matchActive = false;
  if (!*showGameFinishedMessages) return;
  DisplayMessage(PickMessage(1), kMatchMessageSeconds);
}
