// The two public entry points of the small tween drivers: find or add the driver on the object,
// start it, and clear any completion left from an earlier tween (chain OnComplete to add one).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "game/ui/coins/VeskTweenDrivers.h"

class VeskTweenExtension {
 public:
  static VeskTweenScaleDriver* VeskTweenDoScale(engine::Transform& originTrans, const glm::vec3& target,
                                                float duration);
  static VeskTweenColorDriver* VeskTweenDoFade(engine::Image& originTrans, float target, float duration);
};
