// Rotation helpers; see MathUtil.h for the conventions.
#include "engine/core/MathUtil.h"

#include <cmath>

namespace engine::math {

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::quat qx = glm::angleAxis(d.x * kDegToRad, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(d.y * kDegToRad, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(d.z * kDegToRad, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  // Snap values that are a rounding error away from a whole turn.
  if (a > 359.9999f) a = 0.0f;
  return a;
}
}  // namespace

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  const glm::quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  // m = Ry * Rx * Rz; m[col][row]. Element (row 1, col 2) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    x = sx > 0 ? 1.5707964f : -1.5707964f;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  glm::vec3 z = SafeNormalize(forward);
  if (glm::dot(z, z) == 0.0f) return glm::quat(1, 0, 0, 0);
  glm::vec3 x = glm::cross(up, z);
  if (glm::dot(x, x) < 1e-12f) {
    // Forward parallel to up: pick any perpendicular right axis.
    x = glm::cross(glm::vec3(0, 0, 1), z);
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(glm::vec3(1, 0, 0), z);
  }
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, SafeNormalize(axis));
}

glm::vec3 SafeNormalize(const glm::vec3& v) {
  const float len2 = glm::dot(v, v);
  if (len2 < 1e-20f) return glm::vec3(0.0f);
  return v / std::sqrt(len2);
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = std::fmod(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  if (std::fabs(delta) <= maxDelta) return current + delta;
  return current + (delta > 0 ? maxDelta : -maxDelta);
}

}  // namespace engine::math
