// Mesh renderers: name lookup, bounds, CPU morphing of blend shapes, mesh points for colliders.
#include "engine/render/components/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/SkinnedMeshRenderer.h"

namespace engine {

namespace {
// Turns a renderer's mesh name into a mesh pointer through a small cache, and derives bounds, a
// coarser mesh, blended vertices and collider points from it. Resolve serves both renderer
// classes: each passes in its own cached name, pointer and flag, which its const GetMesh may
// refresh. The blend shape methods go through GetMesh as well, so a new name changes the base they
// count and blend from. Morphed blends on demand and keeps the result, which Bounds and
// MeshPointsOf then read.
const Mesh* Resolve(const std::string& name, std::string& resolvedName, const Mesh*& resolved, bool& once) {
  if (!once || name != resolvedName) {
    resolvedName = name;  // reuses the string's storage once it is large enough
    // A null result is cached like a mesh and stays until the name changes, so a bad name costs
    // one lookup.
    resolved = name.empty() ? nullptr : ProceduralMesh(name);
    once = true;
  }
  return resolved;
}
}  // namespace

// ---- MeshRenderer ----------------------------------------------------------------------------

MeshRenderer::~MeshRenderer() = default;

const Mesh* MeshRenderer::GetMesh() const { return Resolve(mesh, resolvedName_, resolved_, resolvedOnce_); }

const Mesh* MeshRenderer::GetCoarserMesh() const {
  const Mesh* m = GetMesh();
  // coarserOf_ starts as null, so a renderer without a mesh skips the lookup and returns the null
  // in coarser_.
  if (m != coarserOf_) {
    coarserOf_ = m;
    coarser_ = m ? CoarserMesh(*m) : nullptr;
  }
  return coarser_;
}

BoundingBox MeshRenderer::LocalBounds() const {
  const Mesh* m = GetMesh();
  return m ? m->bounds : BoundingBox{};
}

BoundingBox MeshRenderer::Bounds() const { return LocalBounds().Transformed(GetTransform().LocalToWorld()); }

// ---- SkinnedMeshRenderer ---------------------------------------------------------------------

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

const Mesh* SkinnedMeshRenderer::GetMesh() const { return Resolve(mesh, resolvedName_, resolved_, resolvedOnce_); }

int SkinnedMeshRenderer::BlendShapeCount() const {
  const Mesh* m = GetMesh();
  return m ? static_cast<int>(m->blendShapes.size()) : 0;
}

int SkinnedMeshRenderer::BlendShapeIndex(std::string_view name) const {
  const Mesh* m = GetMesh();
  if (!m) return -1;
  // With duplicate shape names the first one wins.
  for (size_t i = 0; i < m->blendShapes.size(); ++i)
    if (m->blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  // blendShapeWeights is a public, registered field and may be shorter than the mesh's shape list;
  // the missing entries read as 0.
  if (index < 0 || index >= BlendShapeCount() || static_cast<size_t>(index) >= blendShapeWeights.size()) return 0.0f;
  return std::clamp(blendShapeWeights[static_cast<size_t>(index)], 0.0f, 100.0f);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  const int count = BlendShapeCount();
  if (index < 0 || index >= count) {
    if (!warnedIndex_) {
      Log::Warn("blend shape " + std::to_string(index) + " out of range on '" + GameObject().Name() + "' (" +
                std::to_string(count) + " shapes)");
      warnedIndex_ = true;
    }
    return;
  }
  // Grows to the full shape count on a write and is not shrunk here, so weights past a smaller
  // mesh's last shape stay stored.
  if (blendShapeWeights.size() < static_cast<size_t>(count)) blendShapeWeights.resize(static_cast<size_t>(count), 0.0f);
  // std::clamp would let NaN through, since every comparison with it is false, so NaN is stored as
  // 0. A weight of 130 is stored as 100.
  blendShapeWeights[static_cast<size_t>(index)] = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 100.0f);
}

// Returns the base mesh with the current weights blended in, rebuilt only when the base or a
// weight has changed. The reference is to this renderer's own buffer, which the next rebuild
// overwrites.
const Mesh& SkinnedMeshRenderer::Morphed() const {
  const Mesh* base = GetMesh();
  if (!base) {
    if (morphBase_ || morphValid_) {
      morphed_ = Mesh{};
      morphBase_ = nullptr;
      morphValid_ = false;
    }
    return morphed_;
  }
  const size_t shapes = base->blendShapes.size();
  // The revision catches a mesh that was edited behind the same pointer. The copies made here also
  // give the arrays the sizes that the std::copy calls below write into.
  if (base != morphBase_ || base->revision != morphBaseRevision_ || morphed_.positions.size() != base->positions.size()) {
    // A new base: copy what morphing never touches once; positions and normals are overwritten below.
    const std::uint32_t revision = morphed_.revision + 1;
    morphed_.name = base->name;
    morphed_.positions = base->positions;
    morphed_.normals = base->normals;
    morphed_.uvs = base->uvs;
    morphed_.colors = base->colors;
    morphed_.indices = base->indices;
    morphed_.blendShapes.clear();
    morphed_.bounds = base->bounds;
    morphed_.revision = revision;
    morphBase_ = base;
    morphBaseRevision_ = base->revision;
    appliedWeights_.assign(shapes, 0.0f);
    // Forces one blend for the new base even when every weight equals the zeros just assigned.
    morphValid_ = false;
  }
  bool changed = !morphValid_;
  // Clamped weights are compared, so a raw value going from 120 to 150 reads as 100 both times and
  // causes no rebuild.
  for (size_t s = 0; s < shapes && !changed; ++s) changed = GetBlendShapeWeight(static_cast<int>(s)) != appliedWeights_[s];
  if (!changed) return morphed_;

  for (size_t s = 0; s < shapes; ++s) appliedWeights_[s] = GetBlendShapeWeight(static_cast<int>(s));
  const size_t n = base->positions.size();
  // Each blend starts again from the base; adding to the previous result would pile the deltas up.
  std::copy(base->positions.begin(), base->positions.end(), morphed_.positions.begin());
  std::copy(base->normals.begin(), base->normals.end(), morphed_.normals.begin());
  bool normalsMoved = false;
  for (size_t s = 0; s < shapes; ++s) {
    // Weights are percentages: 25 adds a quarter of each delta.
    const float w = appliedWeights_[s] / 100.0f;
    if (w == 0.0f) continue;
    const BlendShape& shape = base->blendShapes[s];
    // A shape whose delta count does not match the vertices is skipped for that stream; its other
    // stream may still apply.
    if (shape.deltaPositions.size() == n)
      for (size_t i = 0; i < n; ++i) morphed_.positions[i] += shape.deltaPositions[i] * w;
    if (shape.deltaNormals.size() == n && morphed_.normals.size() == n) {
      for (size_t i = 0; i < n; ++i) morphed_.normals[i] += shape.deltaNormals[i] * w;
      normalsMoved = true;
    }
  }
  if (normalsMoved)
    for (glm::vec3& nrm : morphed_.normals) {
      const float len = glm::length(nrm);
      // Deltas can cancel a normal out completely; up is used then, as dividing by a length near
      // zero would give useless values.
      nrm = len > 1e-12f ? nrm / len : glm::vec3(0, 1, 0);
    }
  morphed_.RecalculateBounds();
  // Tells holders of an uploaded copy, such as RenderSystem::Upload, that the vertices have
  // changed.
  ++morphed_.revision;
  morphValid_ = true;
  return morphed_;
}

BoundingBox SkinnedMeshRenderer::Bounds() const { return Morphed().bounds.Transformed(GetTransform().LocalToWorld()); }

// ---- collider points -------------------------------------------------------------------------

bool MeshPointsOf(const SceneObject& obj, std::vector<glm::vec3>& out) {
  out.clear();
  const Mesh* m = nullptr;
  // A MeshRenderer takes precedence: if it is there but has no mesh, the skinned renderer is not
  // tried.
  if (const auto* r = obj.GetComponent<MeshRenderer>()) {
    m = r->GetMesh();
  } else if (const auto* s = obj.GetComponent<SkinnedMeshRenderer>()) {
    if (s->GetMesh()) m = &s->Morphed();
  }
  if (!m || m->positions.empty()) return false;
  out.assign(m->positions.begin(), m->positions.end());
  return true;
}

}  // namespace engine

EMBER_REGISTER(MeshRenderer) {
  engine::reflect::Register<engine::MeshRenderer, engine::Renderer>("MeshRenderer", "engine::MeshRenderer")
      .Field("mesh", &engine::MeshRenderer::mesh);
  engine::reflect::Register<engine::SkinnedMeshRenderer, engine::Renderer>("SkinnedMeshRenderer",
                                                                           "engine::SkinnedMeshRenderer")
      .Field("mesh", &engine::SkinnedMeshRenderer::mesh)
      .Field("blendShapeWeights", &engine::SkinnedMeshRenderer::blendShapeWeights);
}
