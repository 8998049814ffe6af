// The page's renderer of a Dear ImGui frame: Dear ImGui's own OpenGL3 backend
// in its OpenGL ES 3 form, which is WebGL 2, drawing into the page's canvas.
// The same draw data, the same backdrop and the same blending as the
// program's OSMesa pictures, so the two can be compared pixel for pixel.
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "host/drawing/backdrop_upload.h"
#include "host/drawing/offscreen_rasterizer.h"

namespace host {
namespace {

// The canvas the page shows the game screen in.
const char* const kCanvas = "#screen";
constexpr int kMaxFramebufferSide = 16384;

bool IsTextured(const ImDrawCmd& cmd) {
  return cmd.UserCallback == nullptr && cmd.ElemCount > 0;
}

// The OpenGL3 backend's Init claims the context's renderer slot, which the
// host never fills; whatever was there goes back after.
class BorrowedRendererSlot {
 public:
  BorrowedRendererSlot()
      : io_(ImGui::GetIO()),
        savedName_(io_.BackendRendererName),
        savedFlags_(io_.BackendFlags),
        savedTexture_(io_.Fonts->TexID) {}
  ~BorrowedRendererSlot() {
    io_.BackendRendererName = savedName_;
    io_.BackendFlags = savedFlags_;
    io_.Fonts->TexID = savedTexture_;
  }
  BorrowedRendererSlot(const BorrowedRendererSlot&) = delete;
  BorrowedRendererSlot& operator=(const BorrowedRendererSlot&) = delete;

 private:
  ImGuiIO& io_;
  const char* savedName_;
  ImGuiBackendFlags savedFlags_;
  ImTextureID savedTexture_;
};

}  // namespace

struct OffscreenRasterizer::State {
  bool backendReady = false;
  int width = 0;
  int height = 0;
  // Textures kept from call to call: an image whose version is known and
  // unchanged is not uploaded again (the font atlas, frame after frame).
  struct Kept {
    GLuint name = 0;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
  };
  std::map<const Image*, Kept> textures;
  // The backdrop picture, and the texture and framebuffer it was uploaded
  // to; or why it could not be, for as long as it is the one set.
  std::shared_ptr<const Image> backdrop;
  const Image* uploadedBackdrop = nullptr;
  UploadedBackdrop backdropGl;
  const Image* refusedBackdrop = nullptr;
  std::string backdropRefusal;
  // Why the backdrop set was left out of the last Show.
  std::string backdropNotShown;
  // What the canvas shows (it keeps its pixels from frame to frame), and
  // the frame being drawn, each as FrameContents lays it out.
  std::vector<unsigned char> shown;
  std::vector<unsigned char> next;
};

namespace {

std::uint64_t canvasFramesDrawn = 0;

const FramebufferCalls kFramebufferCalls{glGenFramebuffers, glBindFramebuffer,
                                         glFramebufferTexture2D, glCheckFramebufferStatus};

// The backdrop set, uploaded unless it is already, or was refused: false
// with the reason when it cannot be drawn.
bool BackdropReady(OffscreenRasterizer::State& state, std::string& error) {
  const Image& picture = *state.backdrop;
  if (state.uploadedBackdrop == &picture) return true;
  if (state.refusedBackdrop == &picture) {
    error = state.backdropRefusal;
    return false;
  }
  state.uploadedBackdrop = nullptr;
  if (!UploadBackdrop(picture, kFramebufferCalls, state.backdropGl, error)) {
    state.refusedBackdrop = &picture;
    state.backdropRefusal = error;
    return false;
  }
  state.uploadedBackdrop = &picture;
  return true;
}

// Made once and kept: the backend's shaders and buffers. Its own font
// texture is not wanted (the atlas comes as an image like the rest).
void ReadyBackend(OffscreenRasterizer::State& state) {
  if (state.backendReady) return;
  BorrowedRendererSlot slot;
  ImGui_ImplOpenGL3_Init("#version 300 es");
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  state.backendReady = true;
}

template <typename T>
void Append(std::vector<unsigned char>& bytes, const T& value) {
  const auto* first = reinterpret_cast<const unsigned char*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof value);
}

// Everything a frame's pixels depend on, laid out byte for byte: the
// canvas's size, the backdrop, each texture's image and version, and every
// command, vertex and index. False when the frame has something whose
// pixels cannot be told from it (a callback, an image without a version),
// which is drawn every time.
bool FrameContents(const ImDrawData& drawData, const TextureTable& textures, const float backdrop[4],
                   const OffscreenRasterizer::State& state, std::vector<unsigned char>& bytes) {
  bytes.clear();
  Append(bytes, state.width);
  Append(bytes, state.height);
  for (int i = 0; i < 4; ++i) Append(bytes, backdrop[i]);
  Append(bytes, state.backdrop.get());
  for (int i = 0; i < drawData.CmdListsCount; ++i) {
    const ImDrawList& list = *drawData.CmdLists[i];
    Append(bytes, list.CmdBuffer.Size);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) return false;
      Append(bytes, cmd.ClipRect);
      Append(bytes, cmd.IdxOffset);
      Append(bytes, cmd.ElemCount);
      const Image* image = IsTextured(cmd) ? textures.at(cmd.TextureId) : nullptr;
      if (image != nullptr && image->version == 0) return false;
      Append(bytes, image);
      Append(bytes, image != nullptr ? image->version : 0);
    }
    const auto* vertices = reinterpret_cast<const unsigned char*>(list.VtxBuffer.Data);
    const auto* indices = reinterpret_cast<const unsigned char*>(list.IdxBuffer.Data);
    Append(bytes, list.VtxBuffer.Size);
    bytes.insert(bytes.end(), vertices, vertices + list.VtxBuffer.size_in_bytes());
    Append(bytes, list.IdxBuffer.Size);
    bytes.insert(bytes.end(), indices, indices + list.IdxBuffer.size_in_bytes());
  }
  return true;
}

// Whether the backend can draw now: it needs the frame's Dear ImGui context
// and the page's WebGL context current.
bool ContextsCurrent(std::string& error) {
  if (ImGui::GetCurrentContext() == nullptr) {
    error = "no current ImGui context: the OpenGL3 backend needs the frame's context current";
    return false;
  }
  if (emscripten_webgl_get_current_context() == 0) {
    error = "the page has no WebGL 2 context";
    return false;
  }
  return true;
}

}  // namespace

std::uint64_t CanvasFramesDrawn() {
  return canvasFramesDrawn;
}

bool OffscreenRasterizer::Prepare(std::string& error) {
  error.clear();
  if (!ContextsCurrent(error)) return false;
  if (!state_) state_ = std::make_unique<State>();
  ReadyBackend(*state_);
  return true;
}

const std::string& OffscreenRasterizer::BackdropNotShown() const {
  static const std::string none;
  return state_ ? state_->backdropNotShown : none;
}

void OffscreenRasterizer::SetBackdropPicture(std::shared_ptr<const Image> picture) {
  if (!state_) state_ = std::make_unique<State>();
  // Another picture may come at the address of one gone.
  if (state_->backdrop != picture) {
    state_->uploadedBackdrop = nullptr;
    state_->refusedBackdrop = nullptr;
  }
  state_->backdrop = std::move(picture);
}

OffscreenRasterizer::OffscreenRasterizer() = default;
OffscreenRasterizer::~OffscreenRasterizer() {
  if (!state_) return;
  for (const auto& entry : state_->textures) glDeleteTextures(1, &entry.second.name);
  if (state_->backdropGl.texture != 0) glDeleteTextures(1, &state_->backdropGl.texture);
  if (state_->backdropGl.framebuffer != 0) glDeleteFramebuffers(1, &state_->backdropGl.framebuffer);
}

bool OffscreenRasterizer::Show(ImDrawData* drawData, const TextureTable& textures,
                               const float backdrop[4], std::string& error) {
  error.clear();
  if (drawData == nullptr || backdrop == nullptr) {
    error = "no draw data or backdrop to render";
    return false;
  }
  const float wantWidth = drawData->DisplaySize.x * drawData->FramebufferScale.x;
  const float wantHeight = drawData->DisplaySize.y * drawData->FramebufferScale.y;
  if (!(wantWidth >= 1.0f && wantHeight >= 1.0f && wantWidth < kMaxFramebufferSide + 1.0f &&
        wantHeight < kMaxFramebufferSide + 1.0f)) {
    char size[64];
    std::snprintf(size, sizeof size, "%gx%g", static_cast<double>(wantWidth),
                  static_cast<double>(wantHeight));
    error = std::string("cannot render a ") + size + " framebuffer (sides must be 1.." +
            std::to_string(kMaxFramebufferSide) + " pixels)";
    return false;
  }
  const int width = static_cast<int>(wantWidth);
  const int height = static_cast<int>(wantHeight);
  if (!ContextsCurrent(error)) return false;

  std::set<const Image*> images;
  for (int i = 0; i < drawData->CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : drawData->CmdLists[i]->CmdBuffer) {
      // WebGL has no base vertex: every list is drawn from its first vertex.
      if (cmd.VtxOffset != 0) {
        error = "a draw list of more than 65536 vertices, which the OpenGL3 backend cannot draw";
        return false;
      }
      if (!IsTextured(cmd)) continue;
      const auto found = textures.find(cmd.TextureId);
      if (found == textures.end() || found->second == nullptr) {
        error = "a draw command uses a texture that has no image";
        return false;
      }
      std::string why;
      if (images.insert(found->second).second && !IsWellFormed(*found->second, why)) {
        error = "a texture's image " + why;
        return false;
      }
    }
  }

  if (!state_) state_ = std::make_unique<State>();
  State& state = *state_;
  if (width != state.width || height != state.height) {
    emscripten_set_canvas_element_size(kCanvas, width, height);
    state.width = width;
    state.height = height;
    state.shown.clear();
  }
  // A frame that would draw what the canvas already shows is not drawn
  // again: most of a game's frames repeat the one before, and each drawn
  // frame is work for the browser's GPU process, which on a machine of
  // few cores takes them from the page's own thread.
  const bool known = FrameContents(*drawData, textures, backdrop, state, state.next);
  if (known && !state.shown.empty() && state.next == state.shown) return true;
  ++canvasFramesDrawn;
  if (known) {
    std::swap(state.shown, state.next);
  } else {
    state.shown.clear();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const Image* image : images) {
    State::Kept& kept = state.textures[image];
    const bool fresh = kept.name == 0;
    if (fresh) glGenTextures(1, &kept.name);
    if (!fresh && image->version != 0 && kept.version == image->version &&
        kept.width == image->width && kept.height == image->height) {
      continue;
    }
    glBindTexture(GL_TEXTURE_2D, kept.name);
    if (fresh) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->rgba.data());
    kept.version = image->version;
    kept.width = image->width;
    kept.height = image->height;
  }
  // Images no longer drawn give their textures back.
  for (auto entry = state.textures.begin(); entry != state.textures.end();) {
    if (images.count(entry->first) == 0) {
      glDeleteTextures(1, &entry->second.name);
      entry = state.textures.erase(entry);
    } else {
      ++entry;
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(backdrop[0], backdrop[1], backdrop[2], backdrop[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  state.backdropNotShown.clear();
  if (state.backdrop) {
    // The backdrop picture, as the program's renderer puts it in: uploaded
    // once, then copied (stretched when its size is not the frame's) into
    // the framebuffer. One the GL cannot hold is left out, and said so: the
    // game screen goes on over the plain colour.
    std::string why;
    if (BackdropReady(state, why)) {
      const Image& picture = *state.backdrop;
      glBindFramebuffer(GL_READ_FRAMEBUFFER, state.backdropGl.framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(
          0, 0, picture.width, picture.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
          picture.width == width && picture.height == height ? GL_NEAREST : GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
      state.backdropNotShown = why;
    }
  }

  // Texture ids swapped for GL names while drawing, then put back: the
  // draw data belongs to the caller.
  std::vector<ImTextureID> saved;
  for (int i = 0; i < drawData->CmdListsCount; ++i) {
    for (ImDrawCmd& cmd : drawData->CmdLists[i]->CmdBuffer) {
      saved.push_back(cmd.TextureId);
      cmd.TextureId = IsTextured(cmd) ? reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(
                                            state.textures.at(textures.at(cmd.TextureId)).name))
                                      : nullptr;
    }
  }
  ReadyBackend(state);
  {
    BorrowedRendererSlot slot;
    // The backend blends all four channels; over the opaque canvas only the
    // colour is blended, as in the program's pictures.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    ImGui_ImplOpenGL3_RenderDrawData(drawData);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  std::size_t next = 0;
  for (int i = 0; i < drawData->CmdListsCount; ++i) {
    for (ImDrawCmd& cmd : drawData->CmdLists[i]->CmdBuffer) cmd.TextureId = saved[next++];
  }
  return true;
}

bool OffscreenRasterizer::Render(ImDrawData* drawData, const TextureTable& textures,
                                 const float backdrop[4], Image& out, std::string& error) {
  out = Image{};
  // Asking WebGL for its errors waits for the GPU to catch up: only a
  // picture, which waits for the pixels anyway, asks.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!Show(drawData, textures, backdrop, error)) return false;
  // A picture is never claimed to be over a backdrop it does not show.
  if (!state_->backdropNotShown.empty()) {
    error = state_->backdropNotShown;
    return false;
  }
  if (const GLenum glError = glGetError(); glError != GL_NO_ERROR) {
    error = "WebGL reported error " + std::to_string(glError) + " while rendering";
    return false;
  }
  Image image;
  image.width = state_->width;
  image.height = state_->height;
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4u);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    error = "WebGL could not read the canvas back";
    return false;
  }
  // GL reads the bottom row first.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4u;
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  }
  out = std::move(image);
  return true;
}

}  // namespace host
