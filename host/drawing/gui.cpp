#include "host/drawing/gui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <system_error>

#include "host/drawing/cjk.h"

namespace host {

namespace {

const char* const kSystemFonts = "/usr/share/fonts/truetype/dejavu";
// The game's overlay font is fetched into the fonts folder when it can be
// (scripts/fetch-overlay-font.sh); where it could not, a bold font of the
// same kind stands in for it.
const char* const kOverlayFontFile = "Ubuntu-Bold.ttf";
const char* const kStandInBold = "DejaVuSans-Bold.ttf";
const char* const kCanvasFontFile = "DejaVuSans.ttf";
// Rasterised large and drawn scaled down, so big canvas text stays sharp
// in pictures; sizes are measured from the font's outlines either way.
constexpr float kCanvasFontPixels = 64.0f;

// Where the first byte of `text` from `at` on that is not ASCII lies, or its
// end: eight bytes at a time, since most texts are ASCII and a long one is
// scanned on every new message.
const char* SkipAscii(const char* at, const char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (std::uint64_t word = 0; end - at >= 8; at += 8) {
    std::memcpy(&word, at, sizeof word);
    if (word & kHighBits) break;
  }
  while (at < end && static_cast<unsigned char>(*at) < 0x80) ++at;
  return at;
}

// Each character beyond ASCII once, as ImFont::RenderText decodes it, until
// `visit` returns false.
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while ((at = SkipAscii(at, end)) < end) {
    unsigned int c = 0;
    at += ImTextCharFromUtf8(&c, at, end);
    if (c == 0 || !visit(c)) break;
  }
}

bool BeyondLatin1(unsigned int c) {
  return c > 0xFF && c <= 0xFFFF;
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

Gui::Gui(Recorder& record, std::filesystem::path fontsFolder)
    : record_(record), fontsFolder_(std::move(fontsFolder)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // a simulated host leaves no files behind
  io.LogFilename = nullptr;
  // Like the game's Direct3D 11 renderer, this host draws lists of more than
  // 65536 vertices (ImDrawCmd::VtxOffset): many lines of small text need
  // them, and without them Dear ImGui aborts the frame.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  defaultFont_ = io.Fonts->AddFontDefault();
  const std::filesystem::path canvasFont = FindFontFile(kCanvasFontFile);
  canvasRanges_ = {0x0020, 0x00FF, 0};
  if (!canvasFont.empty()) {
    canvasFont_ = io.Fonts->AddFontFromFileTTF(canvasFont.string().c_str(), kCanvasFontPixels,
                                               nullptr, canvasRanges_.data());
  }
  if (canvasFont_) {
    canvasFontFile_ = canvasFont;
    // Chinese, Japanese and Korean, which DejaVu Sans has none of, from a
    // small Debian font, merged in with the first such character: reading
    // and parsing its 5 MB on every host would cost each test 40 ms.
    if (IsFile(kCjkFontFile)) cjkFontFile_ = kCjkFontFile;
  } else {
    canvasFont_ = defaultFont_;
  }
  BuildAtlas();
  ImGui::SetCurrentContext(previous ? previous : context_);
}

Gui::~Gui() {
  ImGui::DestroyContext(context_);
}

void Gui::MakeCurrent() const {
  ImGui::SetCurrentContext(context_);
}

std::filesystem::path Gui::FindFontFile(const std::string& fileName) const {
  // Only a plain file name is looked up: a request must not reach outside
  // the fonts folder.
  const std::filesystem::path name(fileName);
  if (fileName.empty() || name.has_parent_path() || name.is_absolute()) return {};
  if (IsFile(fontsFolder_ / name)) return fontsFolder_ / name;
  if (IsFile(std::filesystem::path(kSystemFonts) / name)) {
    return std::filesystem::path(kSystemFonts) / name;
  }
  if (fileName == kOverlayFontFile) return std::filesystem::path(kSystemFonts) / kStandInBold;
  return {};
}

void Gui::BuildAtlas() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(kAtlasTexture));
  ++atlasBuilds_;
}

bool Gui::CanvasLacksGlyphsFor(std::string_view text) const {
  if (canvasFontFile_.empty() || askedCount_ >= kMaxAddedGlyphs) return false;
  bool lacks = false;
  ForEachCharacter(text, [&](unsigned int c) {
    lacks = BeyondLatin1(c) && !asked_[c];
    return !lacks;
  });
  return lacks;
}

void Gui::AddCanvasGlyphsFor(std::string_view text) {
  if (canvasFontFile_.empty()) return;
  bool added = false;
  bool cjk = false;
  ForEachCharacter(text, [&](unsigned int c) {
    cjk = cjk || IsCjk(c);
    if (BeyondLatin1(c) && !asked_[c] && askedCount_ < kMaxAddedGlyphs) {
      asked_[c] = true;
      ++askedCount_;
      added = true;
    }
    return true;
  });
  if (!added) return;
  canvasRanges_ = {0x0020, 0x00FF};
  for (unsigned int c = 0x100; c <= 0xFFFF; ++c) {
    if (!asked_[c]) continue;
    unsigned int last = c;
    while (last < 0xFFFF && asked_[last + 1]) ++last;
    canvasRanges_.push_back(static_cast<ImWchar>(c));
    canvasRanges_.push_back(static_cast<ImWchar>(last));
    c = last;
  }
  canvasRanges_.push_back(0);
  MakeCurrent();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // A CJK font put in place after the host started (the page fetches it for
  // the first text that needs it) is taken when that text comes.
  if (cjk && !cjkFontMerged_ && cjkFontFile_.empty() && IsFile(kCjkFontFile)) {
    cjkFontFile_ = kCjkFontFile;
  }
  if (cjk && !cjkFontMerged_ && !cjkFontFile_.empty()) {
    ImFontConfig merged;
    merged.MergeMode = true;
    merged.DstFont = canvasFont_;
    cjkFontMerged_ = atlas.AddFontFromFileTTF(cjkFontFile_.string().c_str(), kCanvasFontPixels,
                                              &merged, canvasRanges_.data()) != nullptr;
  }
  // The canvas font's own file and the CJK font merged into it read the
  // same ranges; each takes the characters it has.
  for (ImFontConfig& config : atlas.ConfigData) {
    if (config.DstFont == canvasFont_) config.GlyphRanges = canvasRanges_.data();
  }
  atlas.ClearTexData();
  BuildAtlas();
}

const std::uint8_t* Gui::AtlasPixels(int& width, int& height) const {
  MakeCurrent();
  unsigned char* pixels = nullptr;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  return pixels;
}

void Gui::AddRequestedFonts() {
  if (pending_.empty() || holdFonts_) return;
  MakeCurrent();
  ImGuiIO& io = ImGui::GetIO();
  for (const FontRequest& request : pending_) {
    if (ImFont* font = io.Fonts->AddFontFromFileTTF(request.file.string().c_str(), request.pixels)) {
      fonts_[request.name] = font;
    }
  }
  pending_.clear();
  BuildAtlas();
}

void Gui::BeginFrame(float width, float height, float deltaSeconds, bool addRequestedFonts) {
  if (addRequestedFonts) AddRequestedFonts();
  MakeCurrent();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width, height);
  io.DeltaTime = deltaSeconds > 0.0f ? deltaSeconds : 1.0f / 60.0f;
  ImGui::NewFrame();
}

ImDrawData* Gui::EndFrame() {
  MakeCurrent();
  ImGui::Render();
  return ImGui::GetDrawData();
}

std::tuple<int, ImFont*> Gui::LoadFont(const std::string& fontName, const std::string& fileName,
                                       int pixelSize, const ImFontConfig* config,
                                       const ImWchar* glyphRanges) {
  record_("LoadFont", {{"fontName", fontName},
                       {"fileName", fileName},
                       {"pixelSize", std::int64_t{pixelSize}},
                       {"config", config != nullptr},
                       {"glyphRanges", glyphRanges != nullptr}});
  if (fonts_.count(fontName) || pixelSize <= 0) return {0, nullptr};
  for (const FontRequest& request : pending_) {
    if (request.name == fontName) return {0, nullptr};
  }
  const std::filesystem::path file = FindFontFile(fileName);
  if (!file.empty()) {
    pending_.push_back(FontRequest{fontName, file, static_cast<float>(pixelSize)});
  }
  return {0, nullptr};
}

ImFont* Gui::WindowFont() const {
  return fonts_.empty() ? defaultFont_ : fonts_.begin()->second;
}

ImFont* Gui::GetFont(const std::string& fontName) {
  record_("GetFont", {{"fontName", fontName}});
  auto found = fonts_.find(fontName);
  return found == fonts_.end() ? nullptr : found->second;
}

}  // namespace host
