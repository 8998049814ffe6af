#pragma once

// How the plugin's callbacks reach it safely from the host. Every closure the
// host keeps holds the plugin weakly: a timer or a callback that fires after
// the object is gone finds nothing to touch. A change callback's work runs
// on the game thread (RunOnGameThread, whose comment says why).

#include <string>

#include "tallowmere.h"

// Wraps a member so the host can call it without keeping this object alive.
template <typename... HostArgs>
auto Tallowmere::Weakly(void (Tallowmere::*member)()) {
  return [self = weak_from_this(), member](HostArgs...) {
    if (auto plugin = self.lock()) ((*plugin).*member)();
  };
}

// The same for a change callback whose member does work on the game: the
// work runs on the game thread, wherever the host calls.
template <typename... HostArgs>
auto Tallowmere::WeaklyOnGameThread(void (Tallowmere::*member)()) {
  return [self = weak_from_this(), member](HostArgs...) {
    if (auto plugin = self.lock()) {
      plugin->RunOnGameThread([member](Tallowmere& on) { (on.*member)(); });
    }
  };
}

// And for one whose member takes what the host passes (the list callbacks).
inline auto Tallowmere::WeaklyOnGameThread(void (Tallowmere::*member)(std::string, CVarWrapper)) {
  return [self = weak_from_this(), member](std::string oldValue, CVarWrapper cvar) {
    if (auto plugin = self.lock()) {
      plugin->RunOnGameThread(
          [member, oldValue, cvar](Tallowmere& on) { (on.*member)(oldValue, cvar); });
    }
  };
}
