// Reading the target's pixels back, through a plain buffer when the target is multisampled.
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/backend/GlRendererImpl.h"

namespace engine {

using namespace gles;

// Copies the target's colour into memory as RGBA bytes. ReadPixels reads a plain target directly
// and blits a multisampled one into a resolve buffer, which is kept for later calls and rebuilt
// when the frame size changes. FreeResolve clears the names and the size together, so it may be
// called with nothing allocated and the next multisampled read makes a new buffer.
void GlRenderer::Impl::FreeResolve() {
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  if (resolveRb) glDeleteRenderbuffers(1, &resolveRb);
  resolveFbo = resolveRb = 0;
  resolveW = resolveH = 0;
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba) {
  Impl& r = *impl_;
  if (!r.initialized) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, r.target);
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  GLuint readFbo = r.target;
  if (samples > 1) {
    // Multisampled pixels cannot be read directly; resolve them into a plain buffer first.
    if (!r.resolveFbo || r.resolveW != r.width || r.resolveH != r.height) {
      r.FreeResolve();
      glGenFramebuffers(1, &r.resolveFbo);
      glGenRenderbuffers(1, &r.resolveRb);
      glBindRenderbuffer(GL_RENDERBUFFER, r.resolveRb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, r.width, r.height);
      glBindFramebuffer(GL_FRAMEBUFFER, r.resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r.resolveRb);
      r.resolveW = r.width;
      r.resolveH = r.height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
    glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, r.width, r.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    readFbo = r.resolveFbo;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, readFbo);
  rgba.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 4);
  // Rows of four-byte pixels are multiples of 4 already, so no padding is written and the size
  // above is exact.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, r.target);
  if (glGetError() != GL_NO_ERROR) return false;
  // GL delivers the bottom row first; callers get the top row first.
  FlipRows(rgba.data(), r.width, r.height);
  return true;
}

}  // namespace engine
