#pragma once

#include <optional>
#include <string>

#include "host/timeline/recorder.h"
#include "sdk/backends.h"

namespace host {

// Where the player is, as the game reports it.
enum class Mode { Menu, Online, Offline, Freeplay, Training, Replay };

// Parses "online", "offline", "freeplay", "training", "replay" or "menu".
std::optional<Mode> ParseMode(const std::string& text);
const char* ModeName(Mode mode);

// What the game reports, settable by tests and scenarios. The game objects it
// hands out live as long as the host, so a handle is never left dangling; a
// missing object is reported as a null handle instead.
class GameState {
 public:
  explicit GameState(Recorder& record);

  Mode mode = Mode::Menu;
  // A replay watched on top of the mode: the game reports it as in a replay
  // and, during a match, as in that match too.
  bool watchingReplay = false;
  bool hasController = true;
  // The player controller carries player information (PRI); without it the
  // controller is still there.
  bool hasPri = true;
  bool spectator = false;
  std::optional<int> playlist = 0;

  bool IsInGame() const {
    return mode == Mode::Offline || mode == Mode::Freeplay || mode == Mode::Training;
  }
  bool IsInOnlineGame() const { return mode == Mode::Online; }
  bool IsInFreeplay() const { return mode == Mode::Freeplay; }
  bool IsInCustomTraining() const { return mode == Mode::Training; }
  bool IsInReplay() const { return mode == Mode::Replay || watchingReplay; }

  sdk::ActorBackend* PlayerController();
  // The game in progress; none in the menus.
  sdk::ActorBackend* CurrentGameState();

 private:
  struct Pri final : sdk::ActorBackend {
    GameState* state;
    bool IsSpectator() override;
  };
  struct Controller final : sdk::ActorBackend {
    GameState* state;
    ActorBackend* GetPRI() override;
  };
  struct Playlist final : sdk::ActorBackend {
    GameState* state;
    int GetPlaylistId() override;
  };
  struct Server final : sdk::ActorBackend {
    GameState* state;
    ActorBackend* GetPlaylist() override;
  };

  Recorder& record_;
  Pri pri_;
  Controller controller_;
  Playlist playlist_;
  Server server_;
};

}  // namespace host
