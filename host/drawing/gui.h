#pragma once

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/timeline/recorder.h"
#include "sdk/backends.h"

struct ImGuiContext;
struct ImDrawData;

namespace host {

// The host's Dear ImGui interface: its own context and font atlas, and the
// font registry that plugins ask for fonts by name. A requested font joins
// the atlas at the next frame boundary, as a real host can only rebuild its
// atlas between frames; until then GetFont answers null.
class Gui final : public sdk::GuiManagerBackend {
 public:
  // Stands in for the atlas texture: draw commands must never carry a null
  // texture, which Dear ImGui 1.75 would reject where 1.86 stays silent.
  static constexpr std::intptr_t kAtlasTexture = 1;

  Gui(Recorder& record, std::filesystem::path fontsFolder);
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  ImGuiContext* Context() const { return context_; }
  // Makes this host's context current for the host's own Dear ImGui calls.
  void MakeCurrent() const;

  // Holds requested fonts back from the atlas: a font that never loads, or,
  // released later, one that arrives late.
  void HoldFontRequests(bool hold) { holdFonts_ = hold; }
  // Adds the fonts asked for since the last frame to the atlas, as the
  // next frame would at its start (unless they are held back). The page
  // calls it in a task of its own before its first frame: rebuilding the
  // atlas is the longest piece of that frame.
  void AddRequestedFonts();
  // The font the canvas measures and draws with.
  ImFont* CanvasFont() const { return canvasFont_; }
  // The font a plugin's window draws with: the one the plugin asked for
  // once it has joined the atlas, Dear ImGui's default before. Not a call
  // of the plugin's, so not recorded.
  ImFont* WindowFont() const;
  // The font the host's own windows, the settings page among them, draw
  // with: Dear ImGui's default, Basic Latin and Latin-1 only.
  ImFont* HostWindowFont() const { return defaultFont_; }
  // The file the canvas font came from; empty when none was found and
  // Dear ImGui's own, built in, stands in.
  const std::filesystem::path& CanvasFontFile() const { return canvasFontFile_; }
  // The CJK font merged into the canvas font for what DejaVu Sans lacks,
  // once a text asks for a Chinese, Japanese or Korean character (IsCjk);
  // empty when the machine
  // has none (fonts-wqy-microhei).
  const std::filesystem::path& CanvasCjkFontFile() const { return cjkFontFile_; }

  // The canvas font stands in for the game's own fonts, whose coverage this
  // host cannot know, so it draws every character its files have. Building
  // all of them (over 5000 glyphs at 64 pixels) takes seconds and a 4096x8192
  // atlas, so it starts with Latin-1 and takes on the characters texts ask
  // for: whether `text` holds one not asked for yet. Cheap, and safe on the
  // game thread, as the glyphs change only while it waits.
  bool CanvasLacksGlyphsFor(std::string_view text) const;
  // Adds the characters of `text` not asked for yet and rebuilds the atlas,
  // between frames (a job on the render thread, where there is one). Past
  // kMaxAddedGlyphs characters no more are added: they draw as '?'.
  void AddCanvasGlyphsFor(std::string_view text);
  static constexpr std::size_t kMaxAddedGlyphs = 1024;
  // How many times the atlas was built: a font's glyphs and their sizes
  // change only when this does. Read on the game thread between frames.
  std::uint64_t AtlasBuilds() const { return atlasBuilds_; }
  // The atlas pixels, RGBA, for pictures.
  const std::uint8_t* AtlasPixels(int& width, int& height) const;

  // Starts a frame: adds requested fonts, then Dear ImGui's NewFrame. Fonts
  // wait for a frame that may add them: rebuilding the atlas changes the
  // canvas font, which the game side measures with.
  void BeginFrame(float width, float height, float deltaSeconds, bool addRequestedFonts = true);
  // Ends the frame and returns its draw data.
  ImDrawData* EndFrame();

  // The file a request for `fileName` loads: the fonts folder's, else the
  // system's; for the game's overlay font, Ubuntu-Bold.ttf, a stand-in of
  // the same kind when neither has it. Empty when there is none.
  std::filesystem::path FindFontFile(const std::string& fileName) const;

  std::tuple<int, ImFont*> LoadFont(const std::string& fontName, const std::string& fileName,
                                    int pixelSize, const ImFontConfig* config,
                                    const ImWchar* glyphRanges) override;
  ImFont* GetFont(const std::string& fontName) override;

 private:
  struct FontRequest {
    std::string name;
    std::filesystem::path file;
    float pixels;
  };
  void BuildAtlas();

  Recorder& record_;
  std::filesystem::path fontsFolder_;
  ImGuiContext* context_ = nullptr;
  ImFont* canvasFont_ = nullptr;
  ImFont* defaultFont_ = nullptr;
  bool holdFonts_ = false;
  std::vector<FontRequest> pending_;
  std::map<std::string, ImFont*> fonts_;
  std::filesystem::path canvasFontFile_;
  std::filesystem::path cjkFontFile_;
  bool cjkFontMerged_ = false;
  // Characters beyond Latin-1 asked of the canvas font, found or not, and
  // the glyph ranges built from them (which the atlas keeps pointing at).
  std::vector<bool> asked_ = std::vector<bool>(0x10000, false);
  std::size_t askedCount_ = 0;
  std::vector<ImWchar> canvasRanges_;
  std::uint64_t atlasBuilds_ = 0;
};

}  // namespace host
