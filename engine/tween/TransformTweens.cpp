// Transform front ends: apply functions that write positions, rotations and scales, and the
// shortest-arc rotation curve.
#include "engine/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"

namespace engine::tween {
namespace {

// Travels through the tween's int channel to ApplyEuler and CurveRotation, which pick the world or
// local setter by it.
enum RotationSpace { kWorld = 0, kLocal = 1 };

// Valid because Vector, Axis and Slerp below store a Transform* as the context.
Transform& Of(void* context) { return *static_cast<Transform*>(context); }
glm::vec3 Vec(const float* v) { return {v[0], v[1], v[2]}; }

void ApplyPosition(void* c, int, const float* v) { Of(c).SetPosition(Vec(v)); }
void ApplyLocalPosition(void* c, int, const float* v) { Of(c).SetLocalPosition(Vec(v)); }
// Reads the position afresh at each write and replaces one component, so changes made to the other
// two axes since the last step survive. Writing back a position saved at creation would undo them.
void ApplyAxis(void* c, int axis, const float* v) {
  glm::vec3 p = Of(c).Position();
  p[axis] = v[0];
  Of(c).SetPosition(p);
}
void ApplyLocalAxis(void* c, int axis, const float* v) {
  glm::vec3 p = Of(c).LocalPosition();
  p[axis] = v[0];
  Of(c).SetLocalPosition(p);
}
void ApplyLocalScale(void* c, int, const float* v) { Of(c).SetLocalScale(Vec(v)); }
void ApplyEuler(void* c, int space, const float* v) {
  if (space == kWorld)
    Of(c).SetEulerAngles(Vec(v));
  else
    Of(c).SetLocalEulerAngles(Vec(v));
}

// Slerp that also extrapolates past 0..1, so overshooting eases (Back, Elastic) swing past the
// target along the same arc.
glm::quat SlerpUnclamped(const glm::quat& a, glm::quat b, float t) {
  // For unit quaternions this is the cosine of half the angle between the two rotations.
  float c = glm::dot(a, b);
  if (c < 0.0f) {  // the other sign of the same rotation is the shorter way round
    b = -b;
    c = -c;
  }
  // Close to parallel, sin(theta) nears 0 and the division below would lose precision or fail. The
  // limit is a turn of about 3.6 degrees, where a normalized straight blend is hardly different
  // from the arc.
  if (c > 0.9995f) return glm::normalize(a + (b - a) * t);
  const float theta = std::acos(std::min(c, 1.0f));
  const float s = std::sin(theta);
  // With theta at 90 degrees, t = 0.5 weighs both ends 0.707, while t = 1.1 gives a about -0.156
  // and b about 0.988, which carries the result past the target.
  return a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s);
}

// data: start rotation (x, y, z, w), then the target rotation.
void CurveRotation(void* c, int space, float eased, const float* d) {
  // glm's constructor takes w first, while the data keeps it last, hence index 7 before 4.
  const glm::quat to(d[7], d[4], d[5], d[6]);
  // At exactly 1 the stored target is written as it is, free of rounding and of the sign flip in
  // SlerpUnclamped.
  const glm::quat q = eased == 1.0f ? to : SlerpUnclamped(glm::quat(d[3], d[0], d[1], d[2]), to, eased);
  if (space == kWorld)
    Of(c).SetRotation(q);
  else
    Of(c).SetLocalRotation(q);
}

// Fills the start into data[0..2] and the end into data[4..6]. The step expects end values from
// index 4 whatever the count, so data[3] and data[7] stay unused.
TweenBuilder Vector(Transform& t, const glm::vec3& from, const glm::vec3& to, float duration, TweenApplyFn fn,
                    int channel = 0) {
  TweenDesc d;
  // The owning object's death ends the tween before the context pointer is used again.
  d.target = &t.Object();
  d.context = &t;
  d.channel = channel;
  d.apply = fn;
  d.count = 3;
  for (int i = 0; i < 3; ++i) {
    d.data[i] = from[i];
    d.data[4 + i] = to[i];
  }
  d.duration = duration;
  return TweenBuilder(Tweens::Instance().Start(d));
}

// Like Vector with a single float: the axis rides in the channel, and the end value still goes to
// data[4].
TweenBuilder Axis(Transform& t, int axis, float from, float to, float duration, TweenApplyFn fn) {
  TweenDesc d;
  d.target = &t.Object();
  d.context = &t;
  d.channel = axis;
  d.apply = fn;
  d.count = 1;
  d.data[0] = from;
  d.data[4] = to;
  d.duration = duration;
  return TweenBuilder(Tweens::Instance().Start(d));
}

// Callers return an empty builder on false. Its handle has generation 0, so options chained on it
// do nothing.
bool ValidAxis(int axis) {
  if (axis >= 0 && axis <= 2) return true;
  Log::Error("axis tween needs axis 0, 1 or 2; got " + std::to_string(axis));
  return false;
}

// Uses a curve instead of an apply function, because blending quaternion components one by one
// would not follow the arc at an even rate. Normalizing the target keeps the dot product in
// SlerpUnclamped a true cosine.
TweenBuilder Slerp(Transform& t, const glm::quat& from, const glm::quat& to, float duration, int space) {
  const glm::quat target = glm::normalize(to);
  TweenDesc d;
  d.target = &t.Object();
  d.context = &t;
  d.channel = space;
  d.curve = &CurveRotation;
  const float values[8] = {from.x, from.y, from.z, from.w, target.x, target.y, target.z, target.w};
  for (int i = 0; i < 8; ++i) d.data[i] = values[i];
  d.duration = duration;
  return TweenBuilder(Tweens::Instance().Start(d));
}

}  // namespace

TweenBuilder Move(Transform& t, const glm::vec3& target, float duration) {
  return Vector(t, t.Position(), target, duration, &ApplyPosition);
}

TweenBuilder MoveAxis(Transform& t, int axis, float target, float duration) {
  // Must come before the axis is used as an index into the position.
  if (!ValidAxis(axis)) return {};
  return Axis(t, axis, t.Position()[axis], target, duration, &ApplyAxis);
}

TweenBuilder LocalMove(Transform& t, const glm::vec3& target, float duration) {
  return Vector(t, t.LocalPosition(), target, duration, &ApplyLocalPosition);
}

TweenBuilder LocalMoveAxis(Transform& t, int axis, float target, float duration) {
  if (!ValidAxis(axis)) return {};
  return Axis(t, axis, t.LocalPosition()[axis], target, duration, &ApplyLocalAxis);
}

TweenBuilder Rotate(Transform& t, const glm::quat& target, float duration, RotateMode mode) {
  if (mode == RotateMode::Plain)
    return Vector(t, t.EulerAngles(), math::QuatToEuler(glm::normalize(target)), duration, &ApplyEuler, kWorld);
  return Slerp(t, t.Rotation(), target, duration, kWorld);
}

TweenBuilder Rotate(Transform& t, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
  // Plain keeps whole turns: from 10 to 370 degrees spins once around. The quaternion path below
  // sees the same rotation at both ends and does not turn.
  if (mode == RotateMode::Plain) return Vector(t, t.EulerAngles(), eulerDegrees, duration, &ApplyEuler, kWorld);
  return Slerp(t, t.Rotation(), math::EulerToQuat(eulerDegrees), duration, kWorld);
}

TweenBuilder LocalRotate(Transform& t, const glm::quat& target, float duration, RotateMode mode) {
  // The target passes through Euler angles here, so the three angles move separately and the path
  // can differ from the shortest arc.
  if (mode == RotateMode::Plain)
    return Vector(t, t.LocalEulerAngles(), math::QuatToEuler(glm::normalize(target)), duration, &ApplyEuler,
                  kLocal);
  return Slerp(t, t.LocalRotation(), target, duration, kLocal);
}

TweenBuilder LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
  if (mode == RotateMode::Plain)
    return Vector(t, t.LocalEulerAngles(), eulerDegrees, duration, &ApplyEuler, kLocal);
  return Slerp(t, t.LocalRotation(), math::EulerToQuat(eulerDegrees), duration, kLocal);
}

TweenBuilder ScaleTo(Transform& t, const glm::vec3& target, float duration) {
  return Vector(t, t.LocalScale(), target, duration, &ApplyLocalScale);
}

}  // namespace engine::tween
