// The heading is worked out per quadrant from arctan(dx / dz), so straight back is exactly 180.
#include "game/framework/VecntorExtend.h"

#include <cmath>

float VecntorExtend::GetAngle(const glm::vec3& a, const glm::vec3& b) {
  constexpr float kDegPerRad = 57.29578f;
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  if (dx == 0 && dz == 0) return 0;
  if (dz > 0) return std::atan(dx / dz) * kDegPerRad;
  if (dz == 0) return dx > 0 ? 90.0f : -90.0f;
  if (dx > 0) return 180.0f + std::atan(dx / dz) * kDegPerRad;
  if (dx == 0) return 180.0f;
  return -180.0f + std::atan(dx / dz) * kDegPerRad;
}
