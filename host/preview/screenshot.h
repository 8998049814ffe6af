#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "game_ui.h"
#include "host/drawing/offscreen_rasterizer.h"

namespace host {
class SimulatedHost;
}

namespace sim {

// Turns the host's last frame into a picture: the frame's Dear ImGui draw
// data (canvas text and overlay window) with the game's toasts and chat box
// drawn over it, rasterised offscreen over a plain backdrop or a picture of
// the game. A host built without pictures (no OSMesa) answers every request
// with a reason.
class ScreenshotComposer {
 public:
  ScreenshotComposer();
  ~ScreenshotComposer();
  ScreenshotComposer(const ScreenshotComposer&) = delete;
  ScreenshotComposer& operator=(const ScreenshotComposer&) = delete;

  // The picture of the game that the next pictures are drawn over, the
  // screen's size; null for the plain dark blue. Kept, with its upload,
  // until another is set.
  void SetBackdrop(std::shared_ptr<const host::Image> picture) { backdrop_ = std::move(picture); }

  // The frame must have been drawn; `now` is its time, for the toasts.
  bool Compose(host::SimulatedHost& host, const GameUi& ui, double now, host::Image& image,
               std::string& error);
  // Composes and writes a PNG file.
  bool Write(host::SimulatedHost& host, const GameUi& ui, double now,
             const std::filesystem::path& path, std::string& error);

#if defined(__EMSCRIPTEN__)
  // Draws the same picture onto the page's canvas and leaves it there: the
  // page's game screen, frame after frame.
  bool Show(host::SimulatedHost& host, const GameUi& ui, double now, std::string& error);
  // Why the last Show drew the plain colour where the backdrop would be;
  // empty when it drew the backdrop or there is none.
  std::string BackdropNotShown() const;
  // Makes what the first Show would make before it draws (the renderer's
  // shaders), so that a page can do it in a task of its own.
  bool PrepareToShow(std::string& error);
#endif

  // Whether this build takes pictures at all; if not, why (no OSMesa: the
  // Windows build).
  static bool Available();
  static const char* WhyUnavailable();

 private:
  std::shared_ptr<const host::Image> backdrop_;
#if TALLOWMERE_HOST_PICTURES
  // A toast icon by its texture name, read from the file the plugin
  // registered; null when there is none or it does not decode.
  const host::Image* Icon(const GameUi& ui, const std::string& textureName);
  // Composes the frame with the game's interface over it and hands it to
  // `draw` with the textures it samples.
  template <typename Draw>
  bool WithComposedFrame(host::SimulatedHost& host, const GameUi& ui, double now,
                         std::string& error, Draw draw);

  // Made at the first picture: a run without pictures never touches Mesa.
  std::unique_ptr<host::OffscreenRasterizer> rasterizer_;
  std::map<std::filesystem::path, std::unique_ptr<host::Image>> icons_;
  // The font atlas as last copied, by the build it came from.
  host::Image atlas_;
#endif
};

}  // namespace sim
