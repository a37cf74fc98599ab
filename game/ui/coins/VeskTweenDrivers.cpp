// The small tween drivers: linear steps per frame, an exact target at the end.
#include "game/ui/coins/VeskTweenDrivers.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace {
// Change per second; a driver started with no time at all stays idle and must not be handed an
// infinite speed.
template <class V>
V SpeedOf(const V& target, const V& current, float duration) {
  // For a scale going from 1 to 2 in 0.3 seconds this is about 3.33 per second; later frames only
  // multiply it by their delta time.
  return duration > 0.0f ? (target - current) / duration : V(0.0f);
}
}  // namespace

VeskTweenDriverBase* VeskTweenDriverBase::OnComplete(std::function<void()> completeAction) {
  _onComplete = std::move(completeAction);
  return this;
}

VeskTweenDriverBase* VeskTweenDriverBase::ClearCompleteAction() {
  _onComplete = nullptr;
  return this;
}

void VeskTweenDriverBase::InvokeCompleteAction() {
  if (!_onComplete) return;
  // A copy: the action may install another completion (or start a new tween) on this driver.
  std::function<void()> action = _onComplete;
  action();
}

// The frame logic shared by all drivers. Because the body is in this file and not in the header,
// an OnFrame that uses it belongs here too.
template <class Step, class Finish>
void VeskTweenDriverBase::Advance(Step&& step, Finish&& finish) {
  // Idle drivers return here, so a start with a duration of 0 or less moves nothing and calls no
  // completion.
  if (tweenDuration <= 0.0f) return;
  const float dt = engine::Time::DeltaTime();
  // The step takes the whole frame even when less time is left. With 0.3 seconds and frames of
  // 0.125, the remainder goes 0.175, 0.05, -0.075; the third step carries a scale going from 1 to
  // 2 to about 2.25, and finish sets it to 2 in the same frame.
  step(dt);
  tweenDuration -= dt;
  if (tweenDuration <= 0.0f) {
    finish();
    // Runs last, with the remaining time already at 0 or below, so a tween started by the
    // completion on this driver keeps its new duration.
    InvokeCompleteAction();
  }
}

// ---- anchored position ----------------------------------------------------------------------

engine::RectTransform* VeskTweenAnchorPosDriver::Rect() {
  if (!_rectTransform) _rectTransform = GetComponent<engine::RectTransform>();
  return _rectTransform.Get();
}

VeskTweenAnchorPosDriver* VeskTweenAnchorPosDriver::DoAnchorPos(const glm::vec2& target, float duration) {
  engine::RectTransform* rect = Rect();
  // Nothing to animate: an earlier tween's values stay untouched, and the returned pointer still
  // allows chaining.
  if (!rect) return this;
  _target = target;
  tweenDuration = duration;
  _speed = SpeedOf(target, rect->AnchoredPosition(), duration);
  return this;
}

VeskTweenAnchorPosDriver* VeskTweenAnchorPosDriver::DoAnchorPosX(float targetX, float duration) {
  engine::RectTransform* rect = Rect();
  if (!rect) return this;
  // Y keeps the value it has now: its speed is 0, but the finish writes both axes, so a Y changed
  // by other code meanwhile is put back. As a driver has one target, starting X and then Y stops
  // the X movement where it is.
  return DoAnchorPos({targetX, rect->AnchoredPosition().y}, duration);
}

VeskTweenAnchorPosDriver* VeskTweenAnchorPosDriver::DoAnchorPosY(float targetY, float duration) {
  engine::RectTransform* rect = Rect();
  if (!rect) return this;
  return DoAnchorPos({rect->AnchoredPosition().x, targetY}, duration);
}

void VeskTweenAnchorPosDriver::OnFrame() {
  engine::RectTransform* rect = Rect();
  if (!rect) return;
  Advance([&](float dt) { rect->SetAnchoredPosition(rect->AnchoredPosition() + _speed * dt); },
          [&] { rect->SetAnchoredPosition(_target); });
}

// ---- colour ---------------------------------------------------------------------------------

engine::Image* VeskTweenColorDriver::ImageOf() {
  if (!_image) _image = GetComponent<engine::Image>();
  return _image.Get();
}

VeskTweenColorDriver* VeskTweenColorDriver::DoColor(const glm::vec4& target, float duration) {
  engine::Image* image = ImageOf();
  if (!image) return this;
  _target = target;
  tweenDuration = duration;
  // The tween starts from the colour on the image at this moment, so a fade begun halfway through
  // another continues without a jump.
  _nowColor = image->color;
  _targetColor = target;
  _speed = SpeedOf(_targetColor, _nowColor, duration);
  return this;
}

VeskTweenColorDriver* VeskTweenColorDriver::DoFade(float targetFade, float duration) {
  engine::Image* image = ImageOf();
  if (!image) return this;
  const glm::vec4 c = image->color;
  return DoColor({c.r, c.g, c.b, targetFade}, duration);
}

void VeskTweenColorDriver::OnFrame() {
  // No lookup here: a running tween implies that DoColor has already stored the image.
  engine::Image* image = _image.Get();
  if (!image) return;
  // The image is written from the driver's own value, never read back while it runs.
  Advance(
      [&](float dt) {
        _nowColor += _speed * dt;
        image->SetColor(_nowColor);
      },
      [&] { image->SetColor(_targetColor); });
}

// ---- position -------------------------------------------------------------------------------

VeskTweenPositionDriver* VeskTweenPositionDriver::Start(const glm::vec3& target, float duration, bool isLocal) {
  engine::Transform& t = GetTransform();
  _isLocal = isLocal;
  _target = target;
  tweenDuration = duration;
  // The start value and the later steps have to use the same space, so _isLocal picks the getter
  // here and the setter in OnFrame.
  _speed = SpeedOf(target, isLocal ? t.LocalPosition() : t.Position(), duration);
  return this;
}

VeskTweenPositionDriver* VeskTweenPositionDriver::DoMove(const glm::vec3& target, float duration) {
  return Start(target, duration, false);
}

VeskTweenPositionDriver* VeskTweenPositionDriver::DoLocalMove(const glm::vec3& target, float duration) {
  return Start(target, duration, true);
}

void VeskTweenPositionDriver::OnFrame() {
  engine::Transform& t = GetTransform();
  Advance(
      [&](float dt) {
        // Steps from the position the transform has now, so outside movement during the tween is
        // added on; the finish still lands on _target.
        if (_isLocal) t.SetLocalPosition(t.LocalPosition() + _speed * dt);
        else t.SetPosition(t.Position() + _speed * dt);
      },
      [&] {
        if (_isLocal) t.SetLocalPosition(_target);
        else t.SetPosition(_target);
      });
}

// ---- rotation -------------------------------------------------------------------------------

VeskTweenRotationDriver* VeskTweenRotationDriver::Start(const glm::vec3& target, float duration, bool isLocal) {
  engine::Transform& t = GetTransform();
  _isLocal = isLocal;
  _target = target;
  tweenDuration = duration;
  // Starting at a reported angle of 350 with target 10 gives a change of -340 over the duration,
  // not +20.
  _speed = SpeedOf(target, isLocal ? t.LocalEulerAngles() : t.EulerAngles(), duration);
  return this;
}

VeskTweenRotationDriver* VeskTweenRotationDriver::DoEuler(const glm::vec3& target, float duration) {
  return Start(target, duration, false);
}
VeskTweenRotationDriver* VeskTweenRotationDriver::DoLocalEuler(const glm::vec3& target, float duration) {
  return Start(target, duration, true);
}

// Builds the single-axis starters: the current angles are read, one component is replaced and the
// other two become targets as they are. Getter and Starter must name the same space, or local
// angles would be used as world targets. Axis is the glm index: 0 for x, 1 for y, 2 for z.
#define VESK_EULER_AXIS(Name, Getter, Starter, Axis)                                   \
  VeskTweenRotationDriver* VeskTweenRotationDriver::Name(float target, float duration) { \
    glm::vec3 e = GetTransform().Getter();                                              \
    e[Axis] = target;                                                                   \
    return Starter(e, duration);                                                        \
  }
VESK_EULER_AXIS(DoEulerX, EulerAngles, DoEuler, 0)
VESK_EULER_AXIS(DoEulerY, EulerAngles, DoEuler, 1)
VESK_EULER_AXIS(DoEulerZ, EulerAngles, DoEuler, 2)
VESK_EULER_AXIS(DoLocalEulerX, LocalEulerAngles, DoLocalEuler, 0)
VESK_EULER_AXIS(DoLocalEulerY, LocalEulerAngles, DoLocalEuler, 1)
VESK_EULER_AXIS(DoLocalEulerZ, LocalEulerAngles, DoLocalEuler, 2)
#undef VESK_EULER_AXIS

void VeskTweenRotationDriver::OnFrame() {
  engine::Transform& t = GetTransform();
  Advance(
      [&](float dt) {
        if (_isLocal) t.SetLocalEulerAngles(t.LocalEulerAngles() + _speed * dt);
        else t.SetEulerAngles(t.EulerAngles() + _speed * dt);
      },
      [&] {
        if (_isLocal) t.SetLocalEulerAngles(_target);
        else t.SetEulerAngles(_target);
      });
}

// ---- scale ----------------------------------------------------------------------------------

VeskTweenScaleDriver* VeskTweenScaleDriver::DoScale(const glm::vec3& target, float duration) {
  _target = target;
  tweenDuration = duration;
  // Measured from the present scale, so a restart at 1.5 towards 2 gets half the speed of a start
  // at 1.
  _speed = SpeedOf(target, GetTransform().LocalScale(), duration);
  return this;
}

void VeskTweenScaleDriver::OnFrame() {
  engine::Transform& t = GetTransform();
  Advance([&](float dt) { t.SetLocalScale(t.LocalScale() + _speed * dt); }, [&] { t.SetLocalScale(_target); });
}

EMBER_REGISTER(VeskTweenDrivers) {
  namespace r = engine::reflect;
  // The five drivers below are registered with this base as their parent type.
  r::Register<VeskTweenDriverBase, engine::Component>("VeskTweenDriverBase", "VeskTweenDriverBase");
  r::Register<VeskTweenAnchorPosDriver, VeskTweenDriverBase>("VeskTweenAnchorPosDriver", "VeskTweenAnchorPosDriver");
  r::Register<VeskTweenColorDriver, VeskTweenDriverBase>("VeskTweenColorDriver", "VeskTweenColorDriver");
  r::Register<VeskTweenPositionDriver, VeskTweenDriverBase>("VeskTweenPositionDriver", "VeskTweenPositionDriver");
  r::Register<VeskTweenRotationDriver, VeskTweenDriverBase>("VeskTweenRotationDriver", "VeskTweenRotationDriver");
  r::Register<VeskTweenScaleDriver, VeskTweenDriverBase>("VeskTweenScaleDriver", "VeskTweenScaleDriver");
}
