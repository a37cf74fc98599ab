// Draws a mesh with blend shapes, morphed on the CPU from per-shape weights on a 0..100 scale
// (cracks opening and closing). The morph is recomputed only when a weight or the mesh changes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/components/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  ~SkinnedMeshRenderer() override;

  std::string mesh;                      // a ProceduralMesh name with blend shapes, e.g. "crack:shapes=6"
  std::vector<float> blendShapeWeights;  // one per shape, 0..100; missing entries read as 0

  const Mesh* GetMesh() const;  // the base (unmorphed) mesh, or nullptr
  void SetMesh(std::string name) { mesh = std::move(name); }

  int BlendShapeCount() const;
  int BlendShapeIndex(std::string_view name) const;  // -1 when there is none
  // 0 for an index out of range.
  float GetBlendShapeWeight(int index) const;
  // Clamped to 0..100. An index out of range is ignored (and logged once).
  void SetBlendShapeWeight(int index, float weight);

  // Base mesh plus every shape's deltas times weight / 100, normals renormalised. Without a
  // mesh this is an empty mesh. The reference stays valid for the renderer's life.
  const Mesh& Morphed() const;
  BoundingBox Bounds() const override;

 private:
  mutable std::string resolvedName_;
  mutable const Mesh* resolved_ = nullptr;
  mutable bool resolvedOnce_ = false;
  // Morph cache: the base it was copied from, that base's revision and the weights it used.
  mutable Mesh morphed_;
  mutable const Mesh* morphBase_ = nullptr;
  mutable std::uint32_t morphBaseRevision_ = 0;
  mutable std::vector<float> appliedWeights_;
  mutable bool morphValid_ = false;
  bool warnedIndex_ = false;
};

}  // namespace engine
