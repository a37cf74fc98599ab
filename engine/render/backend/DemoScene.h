// A representative play frame built straight into a RenderList: basalt ground, stones, traps,
// a lava pool, the goal vent, a winding lava stream, glowing cracks, embers and the HUD.
// Screenshots, renderer tests and the render benchmark use it as their common workload.
#pragma once
#include <vector>

#include "engine/render/backend/RenderList.h"

namespace engine {

class GlRenderer;

// Mesh builders the demo uses (handy for tests too). All are triangle lists with normals.
MeshData MakeBoxMesh(const glm::vec3& halfExtents, const glm::vec4& color = glm::vec4(1.0f));
// Faceted rock: a jittered icosahedron (20 faces, 4x more per subdivision), flat shaded.
// `seed` varies the shape.
MeshData MakeRockMesh(unsigned seed, const glm::vec4& color, int subdivisions = 1);
// Faceted ground in the xz plane centred on the origin, with dark basalt colour variation.
MeshData MakeGroundMesh(int cellsX, int cellsZ, float cellSize, unsigned seed);
// Flat disc in the xz plane; uv.x runs around, uv.y from the centre out (for molten pools).
MeshData MakeDiscMesh(int segments, float radius, const glm::vec4& color);
// Ring of spikes around a low dome (the trap body).
MeshData MakeSpikeMesh(int spikes, float radius, float height, const glm::vec4& color);

struct DemoSceneOptions {
  int rocks = 30;
  int ribbonPoints = 2000;
  int particles = 500;
  bool ui = true;
};

class DemoScene {
 public:
  bool Create(GlRenderer& renderer);
  void Destroy(GlRenderer& renderer);

  // Fills `list` (cleared first) with the frame at `time` seconds for a width x height target.
  // Reuses the list's and its own buffers, so repeated calls stop allocating.
  void Fill(RenderList& list, float time, int width, int height,
            const DemoSceneOptions& options = DemoSceneOptions{});

 private:
  MeshId ground_ = kNoMesh, rock_[4] = {}, pool_ = kNoMesh, spikes_ = kNoMesh, rim_ = kNoMesh,
         vent_ = kNoMesh;
  std::vector<glm::vec3> points_;
  std::vector<float> widths_;
  std::vector<glm::vec4> colors_;
};

}  // namespace engine
