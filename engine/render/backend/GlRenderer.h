// The OpenGL ES 3.0 renderer (also WebGL2): draws a RenderList into the current context's
// framebuffer or a given framebuffer object, with a soft glow (drawn at a quarter of the size,
// blurred at an eighth) and an SDF UI layer.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/backend/RenderList.h"

namespace engine {

class Font;
namespace gles {
class ProgramBatch;
}

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;  // outside the camera's view
  int uiQuads = 0;  // shapes and glyphs
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles shaders and creates buffers; needs a current OpenGL ES 3 context. Logs and returns
  // false when something is missing. With `waitForPrograms` false the programs are left to the
  // driver (a browser's compiles them beside the caller's own work) and only checked by
  // FinishPrograms, or by the first Render at the latest.
  bool Init(bool waitForPrograms = true);
  // Waits for the programs Init left and checks them: false, logged, and the renderer shut down
  // when one does not compile or link. Without programs waiting: whether the renderer is set up.
  bool FinishPrograms();
  // Frees every GL object (call with the context still current). The destructor makes no GL
  // calls, because by then the context may be gone.
  void Shutdown();
  bool IsInitialized() const;

  // Size of the target in pixels; rebuilds the glow buffers when it changes.
  void Resize(int width, int height);
  int Width() const;
  int Height() const;
  // Framebuffer object to draw into; 0 is the window's own framebuffer.
  void SetTargetFramebuffer(unsigned fbo);

  // Draws one frame. Steady frames (same or smaller list) make no heap allocations.
  void Render(const RenderList& list);
  const RenderStats& LastStats() const;

  // The target's pixels as RGBA8, top row first (resolves a multisampled target first).
  bool ReadPixels(std::vector<std::uint8_t>& rgba);

  // Meshes. CreateMesh returns kNoMesh when the data is inconsistent (stream lengths differ,
  // indices out of range or not whole triangles); the reason is logged.
  MeshId CreateMesh(const MeshData& data);
  // Replaces a mesh's vertices (morphs, deforming ground). Reuses the GPU buffers when they are
  // big enough, so per-frame updates of the same size do not allocate.
  bool UpdateMesh(MeshId id, const MeshData& data);
  void DestroyMesh(MeshId id);
  bool IsMesh(MeshId id) const;

  // Registers a font (which must outlive the renderer) and uploads its atlas; the first font
  // becomes FontId 0, the default of every text.
  FontId AddFont(const Font& font);
  const Font* GetFont(FontId id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<gles::ProgramBatch> programs_;  // linking, not checked yet
};

}  // namespace engine
