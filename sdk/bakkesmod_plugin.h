#pragma once

#include <memory>

#include "cvar_manager_wrapper.h"
#include "export.h"
#include "game_wrapper.h"

namespace BakkesMod::Plugin {

// The host's plugin base. The host fills both handles before onLoad; the
// plugin only reads them. The destructor is deliberately not virtual: the
// host never deletes through this type, the module's own shared owner does.
class PLUGIN_API BakkesModPlugin {
 public:
  std::shared_ptr<CVarManagerWrapper> cvarManagerRef;
  std::shared_ptr<GameWrapper> gameWrapperRef;

  BakkesModPlugin();
  BakkesModPlugin(const BakkesModPlugin& other);
  BakkesModPlugin(BakkesModPlugin&& other) noexcept;
  BakkesModPlugin& operator=(const BakkesModPlugin& other);
  BakkesModPlugin& operator=(BakkesModPlugin&& other) noexcept;
  ~BakkesModPlugin();

  virtual void onLoad();
  virtual void onUnload();
};

}  // namespace BakkesMod::Plugin
