// Base of everything that draws: a material (shared, or the renderer's own copy), a sorting
// order for blended draws and world-space bounds. The draw list (RenderSystem.h) collects these.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/components/Material.h"

namespace engine {

class Renderer : public Component {
 public:
  ~Renderer() override;

  Ref<Material> material;  // shared with every renderer that names the same asset
  int sortingOrder = 0;    // blended draws go from low to high

  // The material drawn with: the own copy once InstanceMaterial was called, else the shared one.
  Material* GetMaterial() const { return instance_ ? instance_.get() : material.Get(); }
  Material* SharedMaterial() const { return material.Get(); }
  // Draws with `m` (shared) from now on; drops an own copy.
  void SetMaterial(Material* m);
  // This renderer's own copy of its material, made on first call from the shared one, so a
  // colour change here touches no other renderer.
  Material* InstanceMaterial();
  bool HasInstanceMaterial() const { return instance_ != nullptr; }

  // World-space box around what this renderer draws (empty when it draws nothing).
  virtual BoundingBox Bounds() const = 0;

 private:
  std::unique_ptr<Material> instance_;
};

}  // namespace engine
