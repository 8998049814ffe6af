#include "screenshot.h"

#include <imgui.h>
#include <imgui_internal.h>
#if TALLOWMERE_HOST_PICTURES
// Declarations only: Debian's libstb carries the implementation.
#include <stb/stb_image.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

#include "host/drawing/imgui_compat.h"
#include "host/simulated_host.h"

namespace sim {

#if TALLOWMERE_HOST_PICTURES

namespace {

// A dark, even backdrop where the game's picture would be: white text
// stands out and a test can tell text pixels from the rest.
constexpr float kBackdrop[4] = {0.10f, 0.13f, 0.18f, 1.0f};
constexpr std::intptr_t kFirstIconTexture = 100;

constexpr ImU32 kChatBoxColour = IM_COL32(0, 0, 0, 110);
constexpr ImU32 kChatSenderColour = IM_COL32(120, 190, 255, 255);
constexpr ImU32 kToastColour = IM_COL32(22, 26, 36, 235);
constexpr ImU32 kToastEdgeColour = IM_COL32(255, 255, 255, 40);
constexpr ImU32 kToastTitleColour = IM_COL32(255, 214, 102, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);

ImVec2 Corner(const Rect& rect) {
  return ImVec2(rect.x, rect.y);
}
ImVec2 FarCorner(const Rect& rect) {
  return ImVec2(rect.x + rect.width, rect.y + rect.height);
}

// More than any row shows. Dear ImGui reserves vertices for every byte it is
// given before clipping, so a megabyte-long message is cut here first.
constexpr std::size_t kLongestDrawnText = 1024;

// Text within one row of `clip`: the game's boxes cut what does not fit, and
// a draw list never holds more glyphs than its 16-bit indices reach.
void AddText(ImDrawList& list, ImFont* font, ImVec2 position, ImU32 colour, const std::string& text,
             const ImVec2& clipMin, const ImVec2& clipMax) {
  if (text.empty()) return;
  const std::size_t length = std::min(text.size(), kLongestDrawnText);
  list.PushClipRect(clipMin, clipMax, true);
  list.AddText(font, GameUi::kTextPixels, position, colour, text.data(), text.data() + length);
  list.PopClipRect();
}

void PaintChat(ImDrawList& list, ImFont* font, const std::vector<UiMessage>& visible) {
  const Rect box = GameUi::ChatBox(visible);
  if (box.height <= 0.0f) return;
  list.AddRectFilled(Corner(box), FarCorner(box), kChatBoxColour, 6.0f);
  for (const UiMessage& line : visible) {
    if (line.kind != UiMessage::Kind::ChatLine) continue;
    const ImVec2 rowMin = Corner(line.textClip);
    const ImVec2 rowMax = FarCorner(line.textClip);
    AddText(list, font, ImVec2(line.rect.x, line.textY), kChatSenderColour, line.title + ": ",
            rowMin, rowMax);
    AddText(list, font, ImVec2(line.textX, line.textY), kWhite, line.text, rowMin, rowMax);
  }
}

// The game's renderer draws a list of more than 65536 vertices, which Dear
// ImGui splits by ImDrawCmd::VtxOffset; the OpenGL2 backend draws every
// list from its first vertex and each command's indices in turn. So each
// run of commands with one offset becomes a list of its own, its vertices
// starting at that offset: the same triangles, in the same order.
void SplitAtVertexOffsets(std::vector<ImDrawList*>& lists,
                          std::vector<std::unique_ptr<ImDrawList>>& made) {
  std::vector<ImDrawList*> split;
  for (ImDrawList* list : lists) {
    const bool offset = std::any_of(list->CmdBuffer.begin(), list->CmdBuffer.end(),
                                    [](const ImDrawCmd& cmd) { return cmd.VtxOffset != 0; });
    if (!offset) {
      split.push_back(list);
      continue;
    }
    ImDrawList* part = nullptr;
    unsigned int partOffset = 0;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (!part || cmd.VtxOffset != partOffset) {
        made.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
        part = made.back().get();
        part->Flags = list->Flags;
        partOffset = cmd.VtxOffset;
        split.push_back(part);
      }
      ImDrawCmd copy = cmd;
      copy.VtxOffset = 0;
      copy.IdxOffset = static_cast<unsigned int>(part->IdxBuffer.Size);
      unsigned int highest = 0;
      for (unsigned int i = 0; i < cmd.ElemCount; ++i) {
        const ImDrawIdx index = list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
        part->IdxBuffer.push_back(index);
        highest = std::max<unsigned int>(highest, index);
      }
      // The vertices the command reaches, from the part's offset on.
      const int needed = cmd.ElemCount > 0 ? static_cast<int>(highest) + 1 : 0;
      for (int v = part->VtxBuffer.Size; v < needed; ++v) {
        part->VtxBuffer.push_back(list->VtxBuffer[static_cast<int>(partOffset) + v]);
      }
      part->CmdBuffer.push_back(copy);
    }
  }
  lists = std::move(split);
}

}  // namespace

ScreenshotComposer::ScreenshotComposer() = default;
ScreenshotComposer::~ScreenshotComposer() = default;

bool ScreenshotComposer::Available() {
  return true;
}
const char* ScreenshotComposer::WhyUnavailable() {
  return "";
}

const host::Image* ScreenshotComposer::Icon(const GameUi& ui, const std::string& textureName) {
  const std::filesystem::path path = ui.TexturePath(textureName);
  if (path.empty()) return nullptr;
  auto found = icons_.find(path);
  if (found != icons_.end()) return found->second.get();
  std::unique_ptr<host::Image> icon;
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4)) {
    icon = std::make_unique<host::Image>();
    icon->width = width;
    icon->height = height;
    icon->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4u);
    icon->version = 1;  // an icon's pixels never change
    stbi_image_free(pixels);
  }
  return (icons_[path] = std::move(icon)).get();
}

template <typename Draw>
bool ScreenshotComposer::WithComposedFrame(host::SimulatedHost& host, const GameUi& ui, double now,
                                           std::string& error, Draw draw) {
  ImDrawData* frame = host.LastDrawData();
  if (!frame || !frame->Valid) {
    error = "no frame has been drawn yet";
    return false;
  }
  host.Interface().MakeCurrent();
  ImFont* font = host.Interface().CanvasFont();
  const ImTextureID atlasTexture = ImGui::GetIO().Fonts->TexID;

  // Copied only when the atlas has been built again since the last picture.
  const std::uint64_t builds = host.Interface().AtlasBuilds();
  if (atlas_.version != builds || atlas_.rgba.empty()) {
    const std::uint8_t* atlasPixels = host.Interface().AtlasPixels(atlas_.width, atlas_.height);
    atlas_.rgba.assign(atlasPixels,
                       atlasPixels + static_cast<std::size_t>(atlas_.width) * atlas_.height * 4u);
    atlas_.version = builds;
  }
  host::TextureTable textures{{atlasTexture, &atlas_}};

  // The game's own interface, drawn over the frame as the game draws it.
  ImDrawList decorations(ImGui::GetDrawListSharedData());
  host::ResetForNewFrame(decorations);
  decorations.PushClipRectFullScreen();
  decorations.PushTextureID(atlasTexture);
  const Vector2 screen{static_cast<int>(frame->DisplaySize.x),
                       static_cast<int>(frame->DisplaySize.y)};
  const std::vector<UiMessage> visible = ui.Visible(now, screen, font);
  PaintChat(decorations, font, visible);
  std::intptr_t nextIcon = kFirstIconTexture;
  for (const UiMessage& toast : visible) {
    if (toast.kind != UiMessage::Kind::Toast) continue;
    const Rect& box = toast.rect;
    decorations.AddRectFilled(Corner(box), FarCorner(box), kToastColour, 8.0f);
    decorations.AddRect(Corner(box), FarCorner(box), kToastEdgeColour, 8.0f);
    const float side = GameUi::kToastIconSide;
    if (const host::Image* icon = Icon(ui, toast.texture)) {
      const ImTextureID id = reinterpret_cast<ImTextureID>(nextIcon++);
      textures[id] = icon;
      const ImVec2 iconCorner(box.x + 10.0f, box.y + (box.height - side) * 0.5f);
      decorations.AddImage(id, iconCorner, ImVec2(iconCorner.x + side, iconCorner.y + side));
    }
    // A title row and a text row, each cut at the toast's edges; where they
    // lie is the game's interface's (GameUi), which also says what of the
    // text shows.
    const Rect& text = toast.textClip;
    AddText(decorations, font, ImVec2(toast.textX, box.y + 9.0f), kToastTitleColour, toast.title,
            ImVec2(text.x, box.y), ImVec2(text.x + text.width, text.y));
    AddText(decorations, font, ImVec2(toast.textX, toast.textY), kWhite, toast.text, Corner(text),
            FarCorner(text));
  }
  host::PopUnusedDrawCmd(decorations);

  // The game's interface lies over the game's picture and under the
  // host's Dear ImGui windows: the settings window stays on top of a toast.
  std::vector<ImDrawList*> lists(frame->CmdLists, frame->CmdLists + frame->CmdListsCount);
  ImDrawData composed = *frame;
  if (!decorations.CmdBuffer.empty()) {
    const int under = std::clamp(host.GameLayerLists(), 0, frame->CmdListsCount);
    lists.insert(lists.begin() + under, &decorations);
    composed.TotalVtxCount += decorations.VtxBuffer.Size;
    composed.TotalIdxCount += decorations.IdxBuffer.Size;
  }
  std::vector<std::unique_ptr<ImDrawList>> splitLists;
  SplitAtVertexOffsets(lists, splitLists);
  composed.CmdLists = lists.data();
  composed.CmdListsCount = static_cast<int>(lists.size());
  if (!rasterizer_) rasterizer_ = std::make_unique<host::OffscreenRasterizer>();
  rasterizer_->SetBackdropPicture(backdrop_);
  return draw(*rasterizer_, composed, textures);
}

bool ScreenshotComposer::Compose(host::SimulatedHost& host, const GameUi& ui, double now,
                                 host::Image& image, std::string& error) {
  return WithComposedFrame(host, ui, now, error,
                           [&](host::OffscreenRasterizer& rasterizer, ImDrawData& composed,
                               const host::TextureTable& textures) {
                             return rasterizer.Render(&composed, textures, kBackdrop, image, error);
                           });
}

#if defined(__EMSCRIPTEN__)
bool ScreenshotComposer::Show(host::SimulatedHost& host, const GameUi& ui, double now,
                              std::string& error) {
  return WithComposedFrame(host, ui, now, error,
                           [&](host::OffscreenRasterizer& rasterizer, ImDrawData& composed,
                               const host::TextureTable& textures) {
                             return rasterizer.Show(&composed, textures, kBackdrop, error);
                           });
}

std::string ScreenshotComposer::BackdropNotShown() const {
  return rasterizer_ ? rasterizer_->BackdropNotShown() : std::string();
}

bool ScreenshotComposer::PrepareToShow(std::string& error) {
  if (!rasterizer_) rasterizer_ = std::make_unique<host::OffscreenRasterizer>();
  return rasterizer_->Prepare(error);
}
#endif

bool ScreenshotComposer::Write(host::SimulatedHost& host, const GameUi& ui, double now,
                               const std::filesystem::path& path, std::string& error) {
  host::Image image;
  return Compose(host, ui, now, image, error) && host::WritePng(image, path.string(), error);
}

#else

namespace {
const char* const kNoPictures =
    "this build of the host takes no pictures (they need OSMesa, which only the Linux build has)";
}  // namespace

bool ScreenshotComposer::Available() {
  return false;
}
const char* ScreenshotComposer::WhyUnavailable() {
  return kNoPictures;
}

ScreenshotComposer::ScreenshotComposer() = default;
ScreenshotComposer::~ScreenshotComposer() = default;

bool ScreenshotComposer::Compose(host::SimulatedHost&, const GameUi&, double, host::Image&,
                                 std::string& error) {
  error = kNoPictures;
  return false;
}

bool ScreenshotComposer::Write(host::SimulatedHost&, const GameUi&, double,
                               const std::filesystem::path&, std::string& error) {
  error = kNoPictures;
  return false;
}

#endif

}  // namespace sim
