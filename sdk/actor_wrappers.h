#pragma once

#include "backends.h"

// Game objects. Each tests false when it refers to nothing, and then answers
// every question with "nothing" rather than crashing.
class ActorWrapper {
 public:
  ActorWrapper() = default;
  explicit ActorWrapper(sdk::ActorBackend* backend) : backend_(backend) {}

  bool IsNull() const { return backend_ == nullptr; }
  explicit operator bool() const { return backend_ != nullptr; }

 protected:
  sdk::ActorBackend* backend_ = nullptr;
};

class PriWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
  bool IsSpectator() { return backend_ && backend_->IsSpectator(); }
};

class PlayerControllerWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
  PriWrapper GetPRI() { return PriWrapper(backend_ ? backend_->GetPRI() : nullptr); }
};

class GameSettingPlaylistWrapper {
 public:
  GameSettingPlaylistWrapper() = default;
  explicit GameSettingPlaylistWrapper(sdk::ActorBackend* backend) : backend_(backend) {}

  bool IsNull() const { return backend_ == nullptr; }
  explicit operator bool() const { return backend_ != nullptr; }
  int GetPlaylistId() { return backend_ ? backend_->GetPlaylistId() : 0; }

 private:
  sdk::ActorBackend* backend_ = nullptr;
};

class GameEventWrapper : public ActorWrapper {
 public:
  using ActorWrapper::ActorWrapper;
  GameSettingPlaylistWrapper GetPlaylist() {
    return GameSettingPlaylistWrapper(backend_ ? backend_->GetPlaylist() : nullptr);
  }
};

class ServerWrapper : public GameEventWrapper {
 public:
  using GameEventWrapper::GameEventWrapper;
};
