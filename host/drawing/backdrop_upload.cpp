#include "host/drawing/backdrop_upload.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host {

bool UploadBackdrop(const Image& picture, const FramebufferCalls& calls, UploadedBackdrop& uploaded,
                    std::string& error) {
  std::string why;
  if (!IsWellFormed(picture, why)) {
    error = "the backdrop picture " + why;
    return false;
  }
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  if (picture.width > maxTextureSize || picture.height > maxTextureSize) {
    error = "a " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
            " backdrop picture exceeds GL_MAX_TEXTURE_SIZE " + std::to_string(maxTextureSize);
    return false;
  }
  if (uploaded.texture == 0) glGenTextures(1, &uploaded.texture);
  glBindTexture(GL_TEXTURE_2D, uploaded.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL's rows go up from the bottom, as the framebuffer's do: the picture's
  // bottom row goes in first, so the copy into the framebuffer is straight.
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4u;
  std::vector<std::uint8_t> bottomUp(picture.rgba.size());
  for (int row = 0; row < picture.height; ++row) {
    std::copy_n(picture.rgba.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes,
                bottomUp.data() + static_cast<std::size_t>(picture.height - 1 - row) * rowBytes);
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, bottomUp.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  if (uploaded.framebuffer == 0) calls.generate(1, &uploaded.framebuffer);
  calls.bind(GL_READ_FRAMEBUFFER, uploaded.framebuffer);
  calls.attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uploaded.texture, 0);
  const GLenum complete = calls.status(GL_READ_FRAMEBUFFER);
  calls.bind(GL_READ_FRAMEBUFFER, 0);
  if (complete != GL_FRAMEBUFFER_COMPLETE) {
    error = "the backdrop picture cannot be read as a framebuffer";
    return false;
  }
  return true;
}

}  // namespace host
