#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backends.h"

// A console variable of the host. A null wrapper answers false, 0 and empty.
class CVarWrapper {
 public:
  CVarWrapper() = default;
  explicit CVarWrapper(sdk::CVarBackend* backend) : backend_(backend) {}

  bool IsNull() const { return backend_ == nullptr; }
  explicit operator bool() const { return backend_ != nullptr; }

  std::string getCVarName() const { return backend_ ? backend_->getCVarName() : std::string(); }
  std::string getStringValue() const {
    return backend_ ? backend_->getStringValue() : std::string();
  }
  bool getBoolValue() const { return backend_ && backend_->getBoolValue(); }
  float getFloatValue() const { return backend_ ? backend_->getFloatValue() : 0.0f; }
  int getIntValue() const { return backend_ ? backend_->getIntValue() : 0; }

  void setValue(int value) {
    if (backend_) backend_->setValue(value);
  }
  void setValue(float value) {
    if (backend_) backend_->setValue(value);
  }
  void setValue(const std::string& value) {
    if (backend_) backend_->setValue(value);
  }

  // From now on the host writes every new value into the cell, before it runs
  // the change callbacks.
  void bindTo(std::shared_ptr<bool> cell) {
    if (backend_) backend_->bindTo(std::move(cell));
  }
  void bindTo(std::shared_ptr<float> cell) {
    if (backend_) backend_->bindTo(std::move(cell));
  }
  void bindTo(std::shared_ptr<std::string> cell) {
    if (backend_) backend_->bindTo(std::move(cell));
  }

  // The callback receives the old value's text and the variable.
  void addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback) {
    if (backend_) backend_->addOnValueChanged(std::move(callback));
  }

 private:
  sdk::CVarBackend* backend_ = nullptr;
};
