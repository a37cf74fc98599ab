// Rotation helpers in the game's conventions: y up, z forward, x right; Euler angles in degrees
// applied as roll (z), then pitch (x), then yaw (y); headings from +z towards +x.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

// Pi once for the engine and the game; synthesis works in double, geometry in float.
inline constexpr double kPiDouble = 3.14159265358979323846;
inline constexpr float kPi = static_cast<float>(kPiDouble);
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Quaternion from Euler angles in degrees (z, then x, then y).
glm::quat EulerToQuat(const glm::vec3& degrees);
// Euler angles in degrees, each in [0, 360), of a rotation (the inverse of EulerToQuat).
glm::vec3 QuatToEuler(const glm::quat& q);
// Rotation whose forward (+z) axis points along `forward` and whose up is as close to `up` as it can be.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
// Rotation of `degrees` about `axis`.
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Normalised vector, or zero for a (near) zero vector.
glm::vec3 SafeNormalize(const glm::vec3& v);
float Clamp01(float v);
// The largest scale along a transform's axes: what a bounding sphere's radius is multiplied by
// to keep enclosing the transformed shape.
inline float MaxAxisScale(const glm::mat3& basis) {
  return glm::max(glm::length(basis[0]), glm::max(glm::length(basis[1]), glm::length(basis[2])));
}
float MoveTowardsAngle(float current, float target, float maxDelta);

}  // namespace engine::math
