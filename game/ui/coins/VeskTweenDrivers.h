// Small self-driven tweens: a driver sits on the object it animates and moves one value linearly
// from its current value to a target over a time, then snaps to the target and runs an optional
// completion. Only the scale and colour drivers are reached from outside, through
// VeskTweenExtension; the start operations are for this package.
#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class VeskTweenDriverBase : public engine::Component {
 public:
  // Installs the completion, replacing an earlier one; it stays installed after it has run.
  VeskTweenDriverBase* OnComplete(std::function<void()> completeAction);
  VeskTweenDriverBase* ClearCompleteAction();

  bool Running() const { return tweenDuration > 0.0f; }
  float Remaining() const { return tweenDuration; }

 protected:
  void InvokeCompleteAction();
  // Shared step: `step(delta)` moves the value, `finish()` writes the exact target.
  template <class Step, class Finish>
  void Advance(Step&& step, Finish&& finish);

  float tweenDuration = 0.0f;  // seconds left; 0 or less is idle
  std::function<void()> _onComplete;
};

class VeskTweenAnchorPosDriver : public VeskTweenDriverBase {
 public:
  VeskTweenAnchorPosDriver* DoAnchorPos(const glm::vec2& target, float duration);
  VeskTweenAnchorPosDriver* DoAnchorPosX(float targetX, float duration);
  VeskTweenAnchorPosDriver* DoAnchorPosY(float targetY, float duration);

 protected:
  void OnFrame() override;

 private:
  engine::RectTransform* Rect();
  engine::Ref<engine::RectTransform> _rectTransform;
  glm::vec2 _target{0.0f};
  glm::vec2 _speed{0.0f};
};

class VeskTweenColorDriver : public VeskTweenDriverBase {
 public:
  VeskTweenColorDriver* DoColor(const glm::vec4& target, float duration);
  // The image's current red, green and blue with alpha `targetFade`.
  VeskTweenColorDriver* DoFade(float targetFade, float duration);

 protected:
  void OnFrame() override;

 private:
  engine::Image* ImageOf();
  glm::vec4 _target{0.0f};
  glm::vec4 _speed{0.0f};
  engine::Ref<engine::Image> _image;
  glm::vec4 _nowColor{0.0f};
  glm::vec4 _targetColor{0.0f};
};

class VeskTweenPositionDriver : public VeskTweenDriverBase {
 public:
  VeskTweenPositionDriver* DoMove(const glm::vec3& target, float duration);
  VeskTweenPositionDriver* DoLocalMove(const glm::vec3& target, float duration);

 protected:
  void OnFrame() override;

 private:
  VeskTweenPositionDriver* Start(const glm::vec3& target, float duration, bool isLocal);
  glm::vec3 _target{0.0f};
  glm::vec3 _speed{0.0f};
  bool _isLocal = false;
};

// Euler angles step each on their own, with no wrap-around: the turn is the plain difference
// from the angles the transform reports at the start, which may be the long way round.
class VeskTweenRotationDriver : public VeskTweenDriverBase {
 public:
  VeskTweenRotationDriver* DoEuler(const glm::vec3& target, float duration);
  VeskTweenRotationDriver* DoEulerX(float target, float duration);
  VeskTweenRotationDriver* DoEulerY(float target, float duration);
  VeskTweenRotationDriver* DoEulerZ(float target, float duration);
  VeskTweenRotationDriver* DoLocalEuler(const glm::vec3& target, float duration);
  VeskTweenRotationDriver* DoLocalEulerX(float target, float duration);
  VeskTweenRotationDriver* DoLocalEulerY(float target, float duration);
  VeskTweenRotationDriver* DoLocalEulerZ(float target, float duration);

 protected:
  void OnFrame() override;

 private:
  VeskTweenRotationDriver* Start(const glm::vec3& target, float duration, bool isLocal);
  glm::vec3 _target{0.0f};
  glm::vec3 _speed{0.0f};
  bool _isLocal = false;
};

class VeskTweenScaleDriver : public VeskTweenDriverBase {
 public:
  VeskTweenScaleDriver* DoScale(const glm::vec3& target, float duration);

 protected:
  void OnFrame() override;

 private:
  glm::vec3 _target{0.0f};
  glm::vec3 _speed{0.0f};
};
