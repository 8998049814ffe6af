#include "host/drawing/offscreen_rasterizer.h"

#include <GL/osmesa.h>  // also brings in GL/gl.h; libOSMesa exports the GL entry points
#include <backends/imgui_impl_opengl2.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "host/drawing/backdrop_upload.h"

namespace host {
namespace {

// Mesa's software rasteriser refuses anything wider or taller than this, and
// checking first keeps a nonsense DisplaySize from allocating gigabytes.
constexpr int kMaxFramebufferSide = 16384;

std::string DescribeTextureId(ImTextureID id) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", id);
  return text;
}

// Sets aside whatever renderer backend the context already has, so the OpenGL2
// backend's Init (which insists on a free slot) can run, and puts it back after.
class BorrowedRendererSlot {
 public:
  BorrowedRendererSlot()
      : io_(ImGui::GetIO()),
        savedUserData_(io_.BackendRendererUserData),
        savedName_(io_.BackendRendererName),
        savedFlags_(io_.BackendFlags) {
    io_.BackendRendererUserData = nullptr;
    io_.BackendRendererName = nullptr;
  }
  ~BorrowedRendererSlot() {
    io_.BackendRendererUserData = savedUserData_;
    io_.BackendRendererName = savedName_;
    io_.BackendFlags = savedFlags_;
  }
  BorrowedRendererSlot(const BorrowedRendererSlot&) = delete;
  BorrowedRendererSlot& operator=(const BorrowedRendererSlot&) = delete;

 private:
  ImGuiIO& io_;
  void* savedUserData_;
  const char* savedName_;
  ImGuiBackendFlags savedFlags_;
};

// The draw data belongs to the caller: every texture id swapped for a GL name
// goes back, even on an early return.
class TextureIdSwap {
 public:
  explicit TextureIdSwap(ImDrawData* drawData) : drawData_(drawData) {}
  ~TextureIdSwap() {
    std::size_t next = 0;
    ForEachCommand([&](ImDrawCmd& cmd) { cmd.TextureId = saved_[next++]; });
  }
  TextureIdSwap(const TextureIdSwap&) = delete;
  TextureIdSwap& operator=(const TextureIdSwap&) = delete;

  template <typename Replace>
  void Apply(Replace replace) {
    ForEachCommand([&](ImDrawCmd& cmd) {
      saved_.push_back(cmd.TextureId);
      cmd.TextureId = replace(cmd);
    });
  }

 private:
  template <typename Visit>
  void ForEachCommand(Visit visit) {
    for (int i = 0; i < drawData_->CmdListsCount; ++i) {
      ImVector<ImDrawCmd>& commands = drawData_->CmdLists[i]->CmdBuffer;
      for (ImDrawCmd& cmd : commands) visit(cmd);
    }
  }

  ImDrawData* drawData_;
  std::vector<ImTextureID> saved_;
};

const char* GlErrorName(GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "unknown GL error";
  }
}

bool IsTextured(const ImDrawCmd& cmd) {
  return cmd.UserCallback == nullptr && cmd.ElemCount > 0;
}

}  // namespace

struct OffscreenRasterizer::State {
  OSMesaContext context = nullptr;
  std::vector<std::uint8_t> colorBuffer;
  int width = 0;
  int height = 0;
  // The backdrop picture and the texture it was uploaded to, in `context`;
  // 0 while the picture set has not been uploaded.
  std::shared_ptr<const Image> backdrop;
  std::shared_ptr<const Image> uploadedBackdrop;
  UploadedBackdrop backdropGl;
  // What a frame over the backdrop is drawn into: a texture of the
  // framebuffer's size that starts each frame as a copy of the backdrop's
  // (a copy of memory, where drawing the picture would shade every pixel).
  GLuint targetTexture = 0;
  GLuint targetFramebuffer = 0;
  int targetWidth = 0;
  int targetHeight = 0;

  ~State() {
    // Texture names die with their context.
    if (context != nullptr) OSMesaDestroyContext(context);
  }
};

namespace {

// Framebuffer objects are GL 3.0's: asked of OSMesa by name, as its
// library exports only GL 1.x's entry points by their own.
struct MesaFramebuffers {
  PFNGLGENFRAMEBUFFERSPROC generate = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
  PFNGLCOPYIMAGESUBDATAPROC copy = nullptr;
  bool Found() const { return generate && bind && attach && status && blit && copy; }
};

const MesaFramebuffers& Framebuffers() {
  static const MesaFramebuffers calls = [] {
    MesaFramebuffers found;
    found.generate =
        reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(OSMesaGetProcAddress("glGenFramebuffers"));
    found.bind =
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(OSMesaGetProcAddress("glBindFramebuffer"));
    found.attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
        OSMesaGetProcAddress("glFramebufferTexture2D"));
    found.status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
        OSMesaGetProcAddress("glCheckFramebufferStatus"));
    found.blit =
        reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(OSMesaGetProcAddress("glBlitFramebuffer"));
    found.copy =
        reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(OSMesaGetProcAddress("glCopyImageSubData"));
    return found;
  }();
  return calls;
}

// Uploads the backdrop picture into the context when it is not there yet,
// as a texture a framebuffer object reads from. The context must be current.
bool UploadBackdrop(OffscreenRasterizer::State& state, std::string& error) {
  if (state.backdrop == state.uploadedBackdrop) return true;
  const MesaFramebuffers& calls = Framebuffers();
  if (!calls.Found()) {
    error = "this OpenGL has no framebuffer objects to draw a backdrop picture with";
    return false;
  }
  const host::FramebufferCalls shared{calls.generate, calls.bind, calls.attach, calls.status};
  if (!host::UploadBackdrop(*state.backdrop, shared, state.backdropGl, error)) return false;
  state.uploadedBackdrop = state.backdrop;
  return true;
}

// Binds the target for drawing and reading, sized to the framebuffer, and
// starts it as the backdrop: at the framebuffer's size a straight copy of
// its pixels, else stretched to fit. The context must be current.
bool StartOverBackdrop(OffscreenRasterizer::State& state, int width, int height,
                       std::string& error) {
  const MesaFramebuffers& calls = Framebuffers();
  if (state.targetTexture == 0 || state.targetWidth != width || state.targetHeight != height) {
    if (state.targetTexture == 0) glGenTextures(1, &state.targetTexture);
    if (state.targetFramebuffer == 0) calls.generate(1, &state.targetFramebuffer);
    glBindTexture(GL_TEXTURE_2D, state.targetTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    calls.bind(GL_FRAMEBUFFER, state.targetFramebuffer);
    calls.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, state.targetTexture, 0);
    const GLenum complete = calls.status(GL_FRAMEBUFFER);
    calls.bind(GL_FRAMEBUFFER, 0);
    if (complete != GL_FRAMEBUFFER_COMPLETE) {
      error = "cannot draw into a " + std::to_string(width) + "x" + std::to_string(height) +
              " framebuffer over a backdrop picture";
      return false;
    }
    state.targetWidth = width;
    state.targetHeight = height;
  }
  const Image& picture = *state.uploadedBackdrop;
  if (picture.width == width && picture.height == height) {
    calls.copy(state.backdropGl.texture, GL_TEXTURE_2D, 0, 0, 0, 0, state.targetTexture,
               GL_TEXTURE_2D, 0, 0, 0, 0, width, height, 1);
    calls.bind(GL_FRAMEBUFFER, state.targetFramebuffer);
  } else {
    calls.bind(GL_READ_FRAMEBUFFER, state.backdropGl.framebuffer);
    calls.bind(GL_DRAW_FRAMEBUFFER, state.targetFramebuffer);
    calls.blit(0, 0, picture.width, picture.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
               GL_LINEAR);
    calls.bind(GL_FRAMEBUFFER, state.targetFramebuffer);
  }
  return true;
}

}  // namespace

OffscreenRasterizer::OffscreenRasterizer() = default;
OffscreenRasterizer::~OffscreenRasterizer() = default;

void OffscreenRasterizer::SetBackdropPicture(std::shared_ptr<const Image> picture) {
  if (state_ == nullptr) state_ = std::make_unique<State>();
  state_->backdrop = std::move(picture);
}

bool OffscreenRasterizer::Render(ImDrawData* drawData, const TextureTable& textures,
                                 const float backdrop[4], Image& out, std::string& error) {
  out = Image{};
  error.clear();
  if (drawData == nullptr || backdrop == nullptr) {
    error = "no draw data or backdrop to render";
    return false;
  }

  // Same arithmetic as the backend, so the image and its viewport agree.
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

  if (ImGui::GetCurrentContext() == nullptr) {
    error = "no current ImGui context: the OpenGL2 backend needs the frame's context current";
    return false;
  }

  // Collect the images this frame samples before touching GL, so bad input
  // fails without side effects.
  std::set<const Image*> images;
  for (int i = 0; i < drawData->CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : drawData->CmdLists[i]->CmdBuffer) {
      // The OpenGL2 backend draws every list from its first vertex.
      if (cmd.VtxOffset != 0) {
        error = "a draw list of more than 65536 vertices, which the OpenGL2 backend cannot draw";
        return false;
      }
      if (!IsTextured(cmd)) continue;
      const auto found = textures.find(cmd.TextureId);
      if (found == textures.end() || found->second == nullptr) {
        error = "draw command uses texture id " + DescribeTextureId(cmd.TextureId) +
                " which has no image in the texture table";
        return false;
      }
      if (images.count(found->second) != 0) continue;
      std::string why;
      if (!IsWellFormed(*found->second, why)) {
        error = "image for texture id " + DescribeTextureId(cmd.TextureId) + " " + why;
        return false;
      }
      images.insert(found->second);
    }
  }

  if (state_ == nullptr) state_ = std::make_unique<State>();
  State& state = *state_;
  if (state.context == nullptr) {
    state.context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    if (state.context == nullptr) {
      error = "OSMesa could not create an RGBA context";
      return false;
    }
  }
  if (width != state.width || height != state.height) {
    state.colorBuffer.assign(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
    state.width = width;
    state.height = height;
  }
  if (!OSMesaMakeCurrent(state.context, state.colorBuffer.data(), GL_UNSIGNED_BYTE, width,
                         height)) {
    error = "OSMesa could not bind a " + std::to_string(width) + "x" + std::to_string(height) +
            " colour buffer";
    return false;
  }

  std::map<const Image*, GLuint> glNames;
  // Textures live only for this call and nothing stays current: a later
  // Render must not see stale pixels, and other GL users on this thread must
  // not find our context bound.
  struct Cleanup {
    std::map<const Image*, GLuint>& names;
    ~Cleanup() {
      if (const PFNGLBINDFRAMEBUFFERPROC bind = Framebuffers().bind) bind(GL_FRAMEBUFFER, 0);
      for (const auto& entry : names) glDeleteTextures(1, &entry.second);
      OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    }
  } cleanup{glNames};

  while (glGetError() != GL_NO_ERROR) {
  }

  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (state.backdrop != nullptr) {
    if (!UploadBackdrop(state, error)) return false;
  }
  for (const Image* image : images) {
    if (image->width > maxTextureSize || image->height > maxTextureSize) {
      error = "a " + std::to_string(image->width) + "x" + std::to_string(image->height) +
              " texture exceeds GL_MAX_TEXTURE_SIZE " + std::to_string(maxTextureSize);
      return false;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glNames[image] = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // Linear like the backend's own font texture; clamped so a lone image's
    // edges don't pick up the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // ImGui's v=0 is the top row and the backend's projection is y-down, so
    // top-row-first pixels go in as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->rgba.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (state.backdrop != nullptr) {
    // Drawn, and read back, in the target; the window's framebuffer again
    // when the call ends.
    if (!StartOverBackdrop(state, width, height, error)) return false;
  } else {
    glClearColor(backdrop[0], backdrop[1], backdrop[2], backdrop[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  {
    TextureIdSwap swap(drawData);
    swap.Apply([&](const ImDrawCmd& cmd) -> ImTextureID {
      // Empty and callback commands are never validated; point them at the
      // default texture rather than letting the backend bind a made-up name.
      if (!IsTextured(cmd)) return nullptr;
      const GLuint name = glNames.at(textures.at(cmd.TextureId));
      return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(name));
    });

    BorrowedRendererSlot slot;
    ImGui_ImplOpenGL2_Init();
    // The backend blends with glBlendFunc(SRC_ALPHA, ONE_MINUS_SRC_ALPHA) on
    // all four channels, which leaves srcA*srcA + dstA*(1-srcA) in alpha:
    // anti-aliased edges over an opaque backdrop would turn see-through.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    ImGui_ImplOpenGL2_RenderDrawData(drawData);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ImGui_ImplOpenGL2_Shutdown();
  }

  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());

  const GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    error = std::string("OpenGL reported ") + GlErrorName(glError) + " while rendering";
    return false;
  }

  // GL reads bottom row first.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  }
  out = std::move(image);
  return true;
}

}  // namespace host
