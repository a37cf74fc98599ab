// Headings between points in the horizontal plane.
#pragma once
#include <glm/glm.hpp>

class VecntorExtend {
 public:
  // Degrees from +z towards +x of the step from `a` to `b`, y ignored; in (-180, 180], 0 for no
  // step.
  static float GetAngle(const glm::vec3& a, const glm::vec3& b);
};
