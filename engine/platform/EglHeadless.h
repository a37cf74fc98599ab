// An OpenGL ES 3 context without any display, rendering into an offscreen framebuffer of any
// size: how tests, bots and screenshot runs get pixels on a machine with no screen.
#pragma once
#include <string>

namespace engine {

class EglHeadless {
 public:
  EglHeadless() = default;
  ~EglHeadless();
  EglHeadless(const EglHeadless&) = delete;
  EglHeadless& operator=(const EglHeadless&) = delete;

  // Creates the context, makes it current on this thread and builds a `width`x`height`
  // framebuffer (RGBA8 colour + 24-bit depth + stencil, `samples` > 1 for multisampling).
  // The surfaceless platform is tried first unless `allowSurfaceless` is false; then an EGL
  // device, then the default display (with a 1x1 pbuffer where contexts need a surface).
  // On failure logs why, and returns false.
  bool Create(int width, int height, int samples = 0, bool allowSurfaceless = true);
  // True when the context runs on the surfaceless platform (no pbuffer).
  bool Surfaceless() const { return surfaceless_; }
  void Destroy();
  bool IsValid() const { return context_ != nullptr; }

  // Rebuilds the framebuffer at a new size (contents are lost).
  bool Resize(int width, int height);
  bool MakeCurrent();
  // Leaves the context current on no thread, so that another thread can make it its own.
  void ReleaseCurrent();

  // The GL framebuffer object to render into (bound after Create and Resize).
  unsigned Framebuffer() const { return fbo_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Samples() const { return samples_; }
  // GL_RENDERER of the context, e.g. to log which rasteriser ran.
  const std::string& RendererName() const { return rendererName_; }
  // The reason the last Create failed.
  const std::string& Error() const { return error_; }

 private:
  bool BuildFramebuffer();
  void FreeFramebuffer();
  bool Fail(const std::string& why);

  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;  // only for the pbuffer fallback
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
  bool surfaceless_ = false;
  std::string rendererName_;
  std::string error_;
};

}  // namespace engine
