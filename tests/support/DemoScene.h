// A representative play frame built straight into a RenderList, from the game's own procedural
// meshes: ground, stones, spike traps on glowing rims, lava pools, the goal vent, a winding lava
// stream, glowing cracks, embers and the HUD. Renderer tests and the render benchmark use it as
// their common workload; it needs a renderer but no world.
#pragma once
#include <string_view>
#include <vector>

#include "engine/render/backend/RenderList.h"

namespace engine {
class GlRenderer;
}

namespace demo {

// Uploads a named procedural mesh ("rock:seed=3", see engine::ProceduralMesh); kNoMesh when the
// name is unknown or the upload fails.
engine::MeshId UploadProcedural(engine::GlRenderer& renderer, std::string_view name);

struct DemoSceneOptions {
  int rocks = 30;
  int ribbonPoints = 2000;
  int particles = 500;
  bool ui = true;
};

class DemoScene {
 public:
  bool Create(engine::GlRenderer& renderer);
  void Destroy(engine::GlRenderer& renderer);

  // Fills `list` (cleared first) with the frame at `time` seconds for a width x height target.
  // Reuses the list's and its own buffers, so repeated calls stop allocating.
  void Fill(engine::RenderList& list, float time, int width, int height,
            const DemoSceneOptions& options = DemoSceneOptions{});

 private:
  std::vector<engine::MeshId> Meshes() const;

  engine::MeshId ground_ = engine::kNoMesh, rock_[4] = {}, pool_ = engine::kNoMesh,
                 spikes_ = engine::kNoMesh, rim_ = engine::kNoMesh, vent_ = engine::kNoMesh;
  std::vector<glm::vec3> points_;
  std::vector<float> widths_;
  std::vector<glm::vec4> colors_;
};

}  // namespace demo
