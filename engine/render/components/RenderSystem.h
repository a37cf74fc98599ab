// The glue between the render components and a drawing back end: once a frame (the world's
// render step) the render system turns every active, enabled renderer into the back end's draw
// list (RenderList) — meshes uploaded once and re-uploaded when they change, morphed meshes
// per renderer, ribbons, particle billboards and world text — and hands it over. The null back
// end draws nothing and only counts, so headless runs and tests take the same path as a window.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/backend/RenderList.h"

namespace engine {

class GlRenderer;
class Material;
class PointLight;
class Renderer;
class SkinnedMeshRenderer;

// What the render system needs from a back end. GlRenderer has exactly this shape.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual MeshId CreateMesh(const MeshData& data) = 0;  // kNoMesh when the data is bad
  virtual bool UpdateMesh(MeshId id, const MeshData& data) = 0;
  virtual void DestroyMesh(MeshId id) = 0;
  virtual void Render(const RenderList& list) = 0;
};

// Draws nothing; checks mesh data the way a GPU back end would and counts what it was given.
class NullRenderBackend final : public RenderBackend {
 public:
  struct Counts {
    std::int64_t frames = 0;
    int meshDraws = 0, triangles = 0;   // last frame
    int dynamicDraws = 0, dynamicVertices = 0, worldTexts = 0;
    int meshesCreated = 0, meshesUpdated = 0, meshesDestroyed = 0, liveMeshes = 0;  // all time
  };

  MeshId CreateMesh(const MeshData& data) override;
  bool UpdateMesh(MeshId id, const MeshData& data) override;
  void DestroyMesh(MeshId id) override;
  void Render(const RenderList& list) override;
  const Counts& Stats() const { return counts_; }

 private:
  std::unordered_map<MeshId, int> triangles_;  // live meshes and their triangle counts
  MeshId next_ = 1;
  Counts counts_;
};

// Forwards to a GlRenderer (which must outlive this adapter).
class GlRenderBackend final : public RenderBackend {
 public:
  explicit GlRenderBackend(GlRenderer& renderer) : renderer_(&renderer) {}
  MeshId CreateMesh(const MeshData& data) override;
  bool UpdateMesh(MeshId id, const MeshData& data) override;
  void DestroyMesh(MeshId id) override;
  void Render(const RenderList& list) override;

 private:
  GlRenderer* renderer_;
};

// A mesh's vertex streams and indices as a back end takes them (`out`'s buffers are reused).
void ToMeshData(const Mesh& mesh, MeshData& out);

// The look of a material in the back end's terms; no material gives the default (Lit, white).
MaterialParams MaterialParamsOf(const Material* material);

class RenderSystem : public WorldSystem {
 public:
  // `backend` is not owned; nullptr draws with the built-in null back end.
  explicit RenderSystem(RenderBackend* backend = nullptr) : backend_(backend) {}
  // Switching back ends forgets the meshes uploaded to the old one (it owns them).
  void SetBackend(RenderBackend* backend);
  RenderBackend& Backend() { return backend_ ? *backend_ : null_; }
  const NullRenderBackend& NullBackend() const { return null_; }

  // Fills `out` (cleared first) from the world, uploading meshes the back end has not seen.
  // Reuses every buffer: a steady frame allocates nothing.
  void Build(const World& world, RenderList& out);
  // Build, then Render on the back end.
  void OnRender(World& world) override;
  // The list of the latest OnRender (its pointers are valid until the world changes).
  const RenderList& LastList() const { return list_; }
  // Destroys every mesh uploaded to the back end (before the back end shuts down).
  void ReleaseMeshes();

 private:
  struct Uploaded {
    MeshId id = kNoMesh;
    std::uint32_t revision = 0;
    std::int64_t seen = 0;
  };
  MeshId Upload(Uploaded& slot, const Mesh& mesh, bool fresh);
  void GatherLights(const World& world, RenderList& out, const glm::vec3& camPos, const glm::vec3& camForward);
  struct LightCandidate {
    float score;  // squared distance to the view's focus less the squared range: lower matters more
    PointLightDraw light;
  };

  RenderBackend* backend_ = nullptr;
  NullRenderBackend null_;
  RenderList list_;
  // Named meshes live for the whole run, so their address is their identity. Morphed meshes
  // belong to a renderer and go when it does: keyed by the renderer's handle, swept each frame.
  std::unordered_map<const Mesh*, Uploaded> library_;
  std::unordered_map<std::uint64_t, Uploaded> morphed_;
  std::int64_t frame_ = 0;
  MeshData data_;
  std::vector<Renderer*> renderers_;
  std::vector<PointLight*> pointLights_;
  std::vector<LightCandidate> candidates_;
  std::vector<glm::vec3> points_;
  std::vector<float> widths_;
  std::vector<glm::vec4> colors_;
};

}  // namespace engine
