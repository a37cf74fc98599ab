// One segment of a crack: a fissure mesh and its glow mask with the same blend shapes, and the
// corner points where side cracks may branch. Openness is stored inverted in the weights:
// openness v is weight 100 - v, so a segment at weight 100 everywhere is shut.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "game/framework/Pool.h"

class Crack : public engine::Component, public IPool {
 public:
  // World units from this segment to the next along the chain; at least 1.
  int length = 1;
  int blendShapeCount = 0;
  engine::Ref<engine::SkinnedMeshRenderer> _crack;      // the fissure surface
  engine::Ref<engine::SkinnedMeshRenderer> _crackMask;  // its glow mask, same shapes
  // Marker points in order (at least blendShapeCount): corner k is where a side crack may branch
  // when shape k opens; the last corner's forward axis is where the next segment goes.
  std::vector<engine::Ref<engine::SceneObject>> corners;

  // Openness of shape `index` as read from the fissure (the mask is not read).
  float GetBlendShape(int index) const;
  // Sets openness `value` of shape `index` on the fissure, then on the mask.
  void SetBlendShape(int index, float value);
  // Corner `index`; a segment without it is a data error and raises.
  engine::Transform& Corner(int index) const;

  // A segment whose shapes are all shut shows nothing, so its renderers stay off until one
  // opens: a shut fissure still costs its triangles, and laid-out chains wait shut ahead of time.
  void OnStart() override { ShowIfOpen(); }
  // Also resolves the mask's mesh, which ShowIfOpen does not read, so a reserved segment's first
  // opening in play looks nothing up.
  void Wake() override;
  void Recycle() override {}

 private:
  void ShowIfOpen();
};
