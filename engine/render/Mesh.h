// Triangle mesh data shared by the render components and the GL back end: positions, normals,
// uvs, vertex colours, indices, bounds and optional blend shapes (per-vertex deltas).
//
// Winding: the world is left-handed (x right, y up, z forward), and every mesh here winds its
// triangles so that cross(b - a, c - a) points out of the front face. Seen from the front that
// is clockwise on screen, so a back end that culls sets the front face to clockwise.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Axis-aligned box as min and max corners. An empty box has min > max.
struct BoundingBox {
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};

  static BoundingBox FromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {lo, hi}; }
  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return IsEmpty() ? glm::vec3(0.0f) : max - min; }
  glm::vec3 Extents() const { return Size() * 0.5f; }
  void Encapsulate(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const BoundingBox& b) {
    if (b.IsEmpty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  bool Contains(const glm::vec3& p, float slack = 0.0f) const {
    return p.x >= min.x - slack && p.y >= min.y - slack && p.z >= min.z - slack && p.x <= max.x + slack &&
           p.y <= max.y + slack && p.z <= max.z + slack;
  }
  // The box around this box's eight corners carried through `m`.
  BoundingBox Transformed(const glm::mat4& m) const;
};

// One morph target: added to the base vertices scaled by weight / 100.
struct BlendShape {
  std::string name;
  std::vector<glm::vec3> deltaPositions;  // one per vertex
  std::vector<glm::vec3> deltaNormals;    // one per vertex, or empty
};

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // unit length, one per vertex
  std::vector<glm::vec2> uvs;      // one per vertex, or empty
  std::vector<glm::vec4> colors;   // one per vertex (linear RGBA), or empty
  std::vector<std::uint32_t> indices;  // triangle list
  std::vector<BlendShape> blendShapes;
  BoundingBox bounds;
  // Grows whenever the contents change after creation (morphing, re-registration), so a back end
  // knows when to upload its buffers again.
  std::uint32_t revision = 0;

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }

  void RecalculateBounds();
  // Smooth normals: area-weighted sum of the faces around each vertex (vertices that are not
  // shared keep hard edges).
  void RecalculateNormals();
  // Checks that the arrays agree in size, the indices are in range and form whole triangles,
  // normals are unit length, blend shapes have one delta per vertex and the bounds hold every
  // vertex. On failure `why` (when given) says what is wrong.
  bool Validate(std::string* why = nullptr) const;
};

// Meshes by name, built once on first use and kept for the whole run. A name may carry
// parameters after a colon: "base:key=value,key=value", e.g. "crack:shapes=6,seed=2" or
// "sphere:segments=32". Unknown names give nullptr (logged once); unknown keys are logged and
// ignored. Noise comes from a hash of the seed, never from the game's random source, so a mesh
// is the same whenever it is first built.
//
//   cube                          unit cube centred on the origin
//   sphere   segments=24          UV sphere, radius 0.5
//   quad                          unit quad in the xy plane facing -z (towards a camera on -z)
//   ground   w=20 l=100 seed=0    flat slab, top at y = 0, 0.5 deep, x in [-w/2, w/2], z in [0, l];
//                                 faint strata in the vertex colours; cells 2 across, 1 along z
//   rock     seed=0 detail=2      lumpy grey stone about 1 across, resting on y = 0
//   blob     seed=0 detail=3      molten lava blob about 1 across, resting on y = 0
//   spike    seed=0 count=5       a cluster of dark spikes with a red rim at their feet
//   ring     segments=32          flat torus in the xz plane, outer radius 0.5, tube 0.08
//   coin     segments=24          disc of radius 0.5 and 0.08 thick, faces along -z
//   vent     segments=32          crater ring with a bright throat, radius 0.8
//   pool     seed=0 segments=24   flat irregular lava disc, radius about 0.5, at y = 0.01
//   island   seed=0 segments=48   volcano island, radius 3, crater rim at y = 1.6
//   crack    shapes=4 seed=0 width=0.16
//                                 jagged fissure along +z from z = 0 to 1, lying at y = 0.
//                                 The base mesh is the OPEN fissure; blend shape k at weight 100
//                                 pinches stretch k (z in [k/shapes, (k+1)/shapes]) shut and
//                                 touches no vertex of another stretch.
//   crack_mask (same keys)        the glow strip that matches a crack with the same keys: same
//                                 stretches and shapes, slightly wider, just above the ground
const Mesh* ProceduralMesh(std::string_view name);
// The same procedural shape with fewer triangles, for drawing it when it is small on screen: the
// mesh one `detail` step lower ("rock:seed=3" gives "rock:seed=3,detail=0"). nullptr for meshes
// that have no detail key or are already at their lowest.
const Mesh* CoarserMesh(const Mesh& mesh);
// Adds a mesh under a name that ProceduralMesh then returns (imported or hand-built meshes).
// Registering a name again replaces the contents behind the same pointer, so renderers holding
// it see the new mesh.
const Mesh* RegisterMesh(std::string name, Mesh mesh);

}  // namespace engine
