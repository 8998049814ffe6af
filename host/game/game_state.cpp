#include "host/game/game_state.h"

namespace host {

namespace {

struct ModeNameEntry {
  Mode mode;
  const char* name;
};

constexpr ModeNameEntry kModeNames[] = {
    {Mode::Menu, "menu"},         {Mode::Online, "online"},     {Mode::Offline, "offline"},
    {Mode::Freeplay, "freeplay"}, {Mode::Training, "training"}, {Mode::Replay, "replay"},
};

}  // namespace

std::optional<Mode> ParseMode(const std::string& text) {
  for (const auto& entry : kModeNames) {
    if (text == entry.name) return entry.mode;
  }
  return std::nullopt;
}

const char* ModeName(Mode mode) {
  for (const auto& entry : kModeNames) {
    if (entry.mode == mode) return entry.name;
  }
  return "?";
}

GameState::GameState(Recorder& record) : record_(record) {
  pri_.state = this;
  controller_.state = this;
  playlist_.state = this;
  server_.state = this;
}

sdk::ActorBackend* GameState::PlayerController() {
  return hasController ? &controller_ : nullptr;
}

sdk::ActorBackend* GameState::CurrentGameState() {
  return mode == Mode::Menu ? nullptr : &server_;
}

bool GameState::Pri::IsSpectator() {
  state->record_("IsSpectator");
  return state->spectator;
}

sdk::ActorBackend* GameState::Controller::GetPRI() {
  state->record_("GetPRI");
  return state->hasPri ? &state->pri_ : nullptr;
}

int GameState::Playlist::GetPlaylistId() {
  state->record_("GetPlaylistId");
  return state->playlist.value_or(0);
}

sdk::ActorBackend* GameState::Server::GetPlaylist() {
  state->record_("GetPlaylist");
  return state->playlist ? &state->playlist_ : nullptr;
}

}  // namespace host
