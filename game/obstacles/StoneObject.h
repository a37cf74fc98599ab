// A stone: touched once, it gives the lava its power, changes its look and shrinks away into the
// contact point; it waits, inactive and reset, until the level scene brings it back.
#pragma once
#include "engine/core/Object.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "game/obstacles/ColliderBase.h"

class StoneObject : public ColliderBase {
 public:
  float power = 0.0f;
  engine::Ref<engine::Material> oriMat;  // normal look
  engine::Ref<engine::Material> tarMat;  // look after the touch

  engine::MeshRenderer* meshRenderer() const { return meshRenderer_.Get(); }

  // The base reset, then the normal look again.
  void Reset() override;

 protected:
  void OnCreate() override;
  void Function() override;
  bool ShrinksOnTouch() const override { return true; }

 private:
  engine::Ref<engine::MeshRenderer> meshRenderer_;
};
