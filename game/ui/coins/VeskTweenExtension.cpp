// Entry points of the small tween drivers.
#include "game/ui/coins/VeskTweenExtension.h"

#include "engine/core/SceneObject.h"

namespace {
// Starts a tween on any object: the driver of that kind is reused if the object has one and added
// otherwise, so a new start takes over from the tween in progress.
template <class D>
D* DriverOn(engine::SceneObject& obj) {
  D* d = obj.GetComponent<D>();
  return d ? d : obj.AddComponent<D>();
}
}  // namespace

VeskTweenScaleDriver* VeskTweenExtension::VeskTweenDoScale(engine::Transform& originTrans, const glm::vec3& target,
                                                           float duration) {
  VeskTweenScaleDriver* d = DriverOn<VeskTweenScaleDriver>(originTrans.Object());
  d->DoScale(target, duration);
  // Done on every start, since a reused driver may still hold its last completion; callers attach
  // theirs after this call.
  d->ClearCompleteAction();
  return d;
}

VeskTweenColorDriver* VeskTweenExtension::VeskTweenDoFade(engine::Image& originTrans, float target, float duration) {
  VeskTweenColorDriver* d = DriverOn<VeskTweenColorDriver>(originTrans.GameObject());
  d->DoFade(target, duration);
  d->ClearCompleteAction();
  return d;
}
