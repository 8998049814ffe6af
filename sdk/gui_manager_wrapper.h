#pragma once

#include <string>
#include <tuple>

#include "backends.h"

// The host's font registry for its Dear ImGui interface.
class GuiManagerWrapper {
 public:
  explicit GuiManagerWrapper(sdk::GuiManagerBackend* backend) : backend_(backend) {}

  // Asks the host to add a font to its atlas; it becomes available by name
  // once the host has rebuilt the atlas.
  std::tuple<int, ImFont*> LoadFont(const std::string& fontName, const std::string& fileName,
                                    int pixelSize, const ImFontConfig* config = nullptr,
                                    const ImWchar* glyphRanges = nullptr) {
    if (!backend_) return {0, nullptr};
    return backend_->LoadFont(fontName, fileName, pixelSize, config, glyphRanges);
  }

  // Null while the font is not loaded.
  ImFont* GetFont(const std::string& fontName) {
    return backend_ ? backend_->GetFont(fontName) : nullptr;
  }

 private:
  sdk::GuiManagerBackend* backend_ = nullptr;
};
