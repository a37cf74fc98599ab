// Draws a named mesh (Mesh.h: procedural or registered) with a material, and hands the mesh's
// points to colliders that want the shape of what is drawn.
#pragma once
#include <string>
#include <vector>

#include "engine/render/components/Renderer.h"

namespace engine {

class SceneObject;

class MeshRenderer : public Renderer {
 public:
  ~MeshRenderer() override;

  std::string mesh;  // a ProceduralMesh name, e.g. "rock:seed=3"

  // The mesh named by `mesh`, looked up again only when the name changes; nullptr when the
  // name is empty or unknown.
  const Mesh* GetMesh() const;
  // The lighter version of the mesh for when it is small on screen (CoarserMesh), looked up
  // with the mesh; nullptr when there is none.
  const Mesh* GetCoarserMesh() const;
  void SetMesh(std::string name) { mesh = std::move(name); }
  BoundingBox LocalBounds() const;
  BoundingBox Bounds() const override;

 private:
  mutable std::string resolvedName_;
  mutable const Mesh* resolved_ = nullptr;
  mutable const Mesh* coarser_ = nullptr;
  mutable const Mesh* coarserOf_ = nullptr;  // the mesh coarser_ was looked up for
  mutable bool resolvedOnce_ = false;
};

// The drawn shape of `obj` in its own (local) frame: the vertices of its MeshRenderer, or the
// morphed vertices of its SkinnedMeshRenderer. False (and `out` empty) when it draws no mesh.
// Colliders install this as their source of mesh points.
bool MeshPointsOf(const SceneObject& obj, std::vector<glm::vec3>& out);

}  // namespace engine
