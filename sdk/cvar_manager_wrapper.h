#pragma once

#include <string>

#include "backends.h"
#include "cvar_wrapper.h"

// The host's console: registers variables, finds them and runs commands.
class CVarManagerWrapper {
 public:
  explicit CVarManagerWrapper(sdk::CVarManagerBackend* backend) : backend_(backend) {}

  CVarWrapper registerCvar(const std::string& name, const std::string& defaultValue,
                           const std::string& description = "", bool flagA = true,
                           bool hasMin = false, float min = 0.0f, bool hasMax = false,
                           float max = 0.0f, bool flagB = true) {
    if (!backend_) return CVarWrapper();
    return CVarWrapper(backend_->registerCvar(name, defaultValue, description, flagA, hasMin,
                                              min, hasMax, max, flagB));
  }

  CVarWrapper getCvar(const std::string& name) {
    return backend_ ? CVarWrapper(backend_->getCvar(name)) : CVarWrapper();
  }

  void executeCommand(const std::string& command, bool log = true) {
    if (backend_) backend_->executeCommand(command, log);
  }

 private:
  sdk::CVarManagerBackend* backend_ = nullptr;
};
