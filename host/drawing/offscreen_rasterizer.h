// Offscreen rendering of a Dear ImGui frame, for screenshots.
//
// The host has no window and no GPU. To turn a frame into pixels we draw its
// ImDrawData with Dear ImGui's own OpenGL2 backend into a software (OSMesa)
// framebuffer, so a screenshot shows exactly what a real OpenGL2 renderer would
// have drawn for the same draw data.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// 8-bit RGBA pixels, non-premultiplied, tightly packed, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // Changes whenever the pixels do, for a renderer that keeps textures from
  // frame to frame (the page's); 0 means unknown: uploaded at every use.
  std::uint64_t version = 0;
};

// Textures the frame's draw commands refer to, by their ImTextureID.
// Several ids may share one Image; each distinct Image is uploaded once.
using TextureTable = std::map<ImTextureID, const Image*>;

class OffscreenRasterizer {
 public:
  // Creates nothing: the OSMesa context and its buffer appear on the first
  // Render, so a host that never takes a screenshot never touches Mesa.
  // Keep one rasterizer for as long as screenshots are taken rather than one
  // per shot: Mesa never frees a couple of hundred bytes of bookkeeping per
  // OSMesa context, while repeated Renders on one context cost nothing extra.
  OffscreenRasterizer();
  ~OffscreenRasterizer();

  OffscreenRasterizer(const OffscreenRasterizer&) = delete;
  OffscreenRasterizer& operator=(const OffscreenRasterizer&) = delete;

  // A picture drawn behind every frame from now on, filling the whole
  // framebuffer, over the plain colour; null for the plain colour alone. The
  // picture is uploaded once, at the next Render, and kept in this
  // rasterizer's context for every Render after, until another is set: it
  // must not change behind the pointer. One the size of the framebuffer is
  // drawn pixel for pixel; another is stretched to fit.
  void SetBackdropPicture(std::shared_ptr<const Image> picture);

  // Draws `drawData` over a plain `backdrop` colour (RGBA, 0..1), and the
  // backdrop picture if one is set, into `out`.
  //
  // The image is DisplaySize * FramebufferScale pixels (truncated, as the
  // backend computes its framebuffer); DisplayPos is the top-left corner, as
  // for the backend. Every textured draw command's TextureId must be a key of
  // `textures`, including the font atlas's TexID: the font atlas is never
  // uploaded from the ImGui context, the caller passes its pixels here. All
  // textures are uploaded afresh on every call, so changed pixel contents
  // behind the same Image pointer are always picked up (the backdrop picture
  // alone is kept from call to call).
  //
  // `drawData` is modified while drawing (texture ids are swapped for GL
  // names) and restored before returning.
  //
  // The OpenGL2 backend keeps its state in the current ImGui context's IO, so
  // the caller must make the ImGui context the draw data came from current.
  // The backend is initialised and shut down within the call; a renderer
  // backend the context already has is set aside meanwhile and put back.
  //
  // The output alpha channel is the backdrop's alpha everywhere: the backend
  // blends alpha with the colour factors, which is wrong for a destination
  // alpha, so only RGB is blended. Use an opaque backdrop for screenshots
  // (a backdrop picture's alpha is the output's alpha where it lies).
  //
  // Leaves no OSMesa context current. Not thread-safe: use one rasterizer per
  // thread.
  //
  // Returns false, fills `error` and leaves `out` empty (0x0) when there is
  // nothing to draw into (a 0-pixel or absurdly large framebuffer), when no
  // ImGui context is current, when a texture is missing or malformed, or when
  // OSMesa cannot make a context or GL reports an error.
  bool Render(ImDrawData* drawData, const TextureTable& textures, const float backdrop[4],
              Image& out, std::string& error);
#if defined(__EMSCRIPTEN__)
  // The page's renderer draws with the OpenGL3 backend (WebGL 2) into the
  // current WebGL context, the page's canvas, which it sizes to the frame;
  // Render reads that canvas back. Show draws the same and leaves it there.
  bool Show(ImDrawData* drawData, const TextureTable& textures, const float backdrop[4],
            std::string& error);
  // Why the last Show left the backdrop picture out (larger than the
  // browser's GL holds, or not readable as a framebuffer): it drew the
  // plain colour instead. Empty when it drew the backdrop or none is set.
  // Render fails with the reason instead.
  const std::string& BackdropNotShown() const;
  // Makes the OpenGL3 backend's shaders and buffers in the current WebGL
  // context, which the first Show would otherwise do: compiling the
  // shaders holds the browser's thread while its GPU process works, so the
  // page does it in a task of its own. False, with why, when no ImGui or
  // WebGL context is current.
  bool Prepare(std::string& error);
#endif

  // What the rasterizer keeps between calls; only its own file knows it.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Whether `image` has a size and exactly its pixels; if not, why.
bool IsWellFormed(const Image& image, std::string& why);

// Writes `image` as an 8-bit RGBA PNG. On failure returns false, leaves no
// partial file behind, and `error` names the path and the reason.
bool WritePng(const Image& image, const std::string& path, std::string& error);

// How hard WritePng compresses: stb_image_write's deflate effort (1 to 9)
// and the row filter every row takes (0 to 4; -1 tries all five on each
// row). Encoding is nearly all of what a preview costs.
struct PngEffort {
  // Paeth on every row, a middling search: half the time of stb's own
  // default (effort 8, every filter tried), for files 1% larger.
  int level = 4;
  int filter = 4;
};
// For the whole process; the page, whose pictures never leave the browser,
// takes the quickest.
void SetPngEffort(PngEffort effort);

#if defined(__EMSCRIPTEN__)
// How many frames the page's rasterizers have drawn onto the canvas; a Show
// that left the canvas as it was, showing that frame already, is not
// counted. For the page's figures.
std::uint64_t CanvasFramesDrawn();
#endif

}  // namespace host
