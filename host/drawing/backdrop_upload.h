// The backdrop picture put into a GL context, for both rasterizers: the
// program's (OSMesa, desktop GL) and the page's (WebGL 2). A picture the
// context cannot hold is refused with the reason before any pixel goes in,
// and one it holds is kept only when a framebuffer can read it.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#endif

#include <string>

#include "host/drawing/offscreen_rasterizer.h"

namespace host {

// GL 3.0's framebuffer calls: OSMesa gives them by name, WebGL 2 has them
// as they are.
struct FramebufferCalls {
  void (*generate)(GLsizei, GLuint*) = nullptr;
  void (*bind)(GLenum, GLuint) = nullptr;
  void (*attach)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  GLenum (*status)(GLenum) = nullptr;
};

// The backdrop's texture and the framebuffer that reads it, in one context.
struct UploadedBackdrop {
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

// Uploads `picture` into the current context's `uploaded` texture (made on
// first use), bottom row first as GL counts rows, and attaches it to
// `uploaded`'s framebuffer for reading. False with the reason when the
// picture is malformed, larger than GL_MAX_TEXTURE_SIZE, or the framebuffer
// is not complete: then nothing is drawn from it.
bool UploadBackdrop(const Image& picture, const FramebufferCalls& calls, UploadedBackdrop& uploaded,
                    std::string& error);

}  // namespace host
