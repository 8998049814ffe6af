#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/timeline/recorder.h"
#include "sdk/backends.h"

struct ImDrawList;
struct ImFont;

namespace host {

// A string the plugin drew on the canvas this frame.
struct CanvasString {
  std::string text;
  Vector2F position;
  LinearColor color;
  float xScale = 1.0f;
  float yScale = 1.0f;
  Vector2F size;  // as measured, at these scales
  bool dropShadow = false;
};

// The game's canvas for one frame. Text is measured with a real TrueType font
// from the host's Dear ImGui atlas, so sizes are deterministic and match what
// a screenshot shows.
class Canvas final : public sdk::CanvasBackend {
 public:
  // Canvas text at scale 1 is this many pixels high.
  static constexpr float kBasePixels = 16.0f;

  explicit Canvas(Recorder& record) : record_(record) {}

  void SetSize(Vector2 size) { size_ = size; }
  Vector2 Size() const { return size_; }
  // The font texts are measured in, and which build of the atlas holds it.
  void SetFont(ImFont* font, std::uint64_t atlasBuild) {
    if (font != font_ || atlasBuild != atlasBuild_) measured_.valid = false;
    font_ = font;
    atlasBuild_ = atlasBuild;
  }
  // Called with every text before it is measured, so the font can take on
  // the glyphs it needs first.
  void SetTextHook(std::function<void(const std::string&)> hook) { textHook_ = std::move(hook); }
  // Measures text at these scales without recording a call.
  Vector2F Measure(const std::string& text, float xScale, float yScale) const;

  void BeginFrame();
  const std::vector<CanvasString>& Strings() const { return strings_; }
  // Adds this frame's strings to a Dear ImGui draw list, for pictures.
  void Paint(ImDrawList& drawList) const { Paint(drawList, font_, strings_); }
  // The same for strings a canvas drew earlier, handed over elsewhere.
  static void Paint(ImDrawList& drawList, ImFont* font, const std::vector<CanvasString>& strings);

  Vector2 GetSize() override;
  Vector2F GetStringSize(const std::string& text, float xScale, float yScale) override;
  void SetColor(LinearColor color) override;
  void SetPosition(Vector2F position) override;
  void DrawString(const std::string& text, float xScale, float yScale, bool dropShadow,
                  bool wrapText) override;

 private:
  // Runs the text hook. The hook's owner remembers a text that needs
  // nothing more: the plugin measures and draws one text frame after frame.
  void PrepareText(const std::string& text);

  Recorder& record_;
  Vector2 size_{1920, 1080};
  ImFont* font_ = nullptr;
  std::uint64_t atlasBuild_ = 0;
  // The last text measured and its size at scale 1, until the font or its
  // atlas changes: the plugin measures its text and then draws it, frame
  // after frame, and measuring a long text costs far more than comparing it.
  struct Measured {
    bool valid = false;
    std::string text;
    float width = 0.0f;
    float height = 0.0f;
  };
  mutable Measured measured_;
  std::function<void(const std::string&)> textHook_;
  LinearColor color_{255.0f, 255.0f, 255.0f, 255.0f};
  Vector2F position_;
  std::vector<CanvasString> strings_;
  // The texts of earlier frames' strings, kept for their buffers: a message
  // drawn frame after frame is copied into memory already in place.
  std::vector<std::string> spareTexts_;
};

}  // namespace host
