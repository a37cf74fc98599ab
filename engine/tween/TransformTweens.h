// Tweens of a Transform: moves, rotations and scales for camera moves, stone shrinks and the like.
// Each starts at once from the transform's current value and stops silently if its object dies;
// options chain on the result (see TweenBuilder in Tweens.h):
//   engine::tween::Move(t, target, 0.5f).SetEase(engine::Ease::OutBack).OnComplete([this] { ... });
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

enum class RotateMode {
  // Slerp along the shortest arc between the start and the target rotation.
  Shortest,
  // Interpolate the Euler angles numerically, each from the current angle (in [0, 360)) to the
  // target value as given, with no wrap: 350 -> 10 turns back through 180.
  Plain,
};

// World position.
TweenBuilder Move(Transform& t, const glm::vec3& target, float duration);
// One world axis (0 x, 1 y, 2 z); the other axes stay free for other tweens or code.
TweenBuilder MoveAxis(Transform& t, int axis, float target, float duration);
// Local position.
TweenBuilder LocalMove(Transform& t, const glm::vec3& target, float duration);
// One local axis (0 x, 1 y, 2 z).
TweenBuilder LocalMoveAxis(Transform& t, int axis, float target, float duration);

// World rotation, to a rotation or to Euler angles in degrees. A quaternion target with Plain
// goes to that rotation's Euler angles in [0, 360).
TweenBuilder Rotate(Transform& t, const glm::quat& target, float duration, RotateMode mode = RotateMode::Shortest);
TweenBuilder Rotate(Transform& t, const glm::vec3& eulerDegrees, float duration,
                    RotateMode mode = RotateMode::Shortest);
// Local rotation, likewise (Plain starts from Transform::LocalEulerAngles()).
TweenBuilder LocalRotate(Transform& t, const glm::quat& target, float duration,
                         RotateMode mode = RotateMode::Shortest);
TweenBuilder LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration,
                         RotateMode mode = RotateMode::Shortest);

// Local scale.
TweenBuilder ScaleTo(Transform& t, const glm::vec3& target, float duration);

}  // namespace engine::tween
