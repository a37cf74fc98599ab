// The generic tween front end: drives 1 to 4 floats of any object through a plain apply function.
// UI tweens (image and text alpha, anchored positions, colours) are built on this.
//
// Writing a front end, e.g. an image fade:
//
//   void ApplyAlpha(void* context, int /*channel*/, const float* v) {
//     static_cast<Image*>(context)->SetAlpha(v[0]);
//   }
//   engine::TweenBuilder FadeAlpha(Image& image, float to, float duration) {
//     const float from[1] = {image.Alpha()};   // read now: the start value is the current one
//     const float target[1] = {to};
//     return engine::tween::Floats(image, from, target, duration, &ApplyAlpha, &image);
//   }
//
// `target` is the object whose death stops the tween (checked every step before `fn` runs), so
// `context` must live at least as long as `target` (usually it is the target itself, or a part of
// it). `channel` is passed through to `fn` unchanged: one apply function can serve several axes
// or colour channels. The caller's options chain on the result: .SetEase(...), .OnComplete(...),
// .SetUnscaledTime(). All the rules in Tweens.h apply (first write on the next step, exact end
// values, completion once, creation order wins).
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/tween/Tweens.h"

namespace engine::tween {

// From explicit start values.
template <std::size_t N>
TweenBuilder Floats(Object& target, const float (&from)[N], const float (&to)[N], float duration,
                    TweenApplyFn fn, void* context, int channel = 0) {
  static_assert(N >= 1 && N <= 4, "a tween drives 1 to 4 floats");
  TweenDesc d;
  d.target = &target;
  d.context = context;
  d.channel = channel;
  d.apply = fn;
  d.count = static_cast<int>(N);
  for (std::size_t i = 0; i < N; ++i) {
    d.data[i] = from[i];
    d.data[4 + i] = to[i];
  }
  d.duration = duration;
  return TweenBuilder(Tweens::Instance().Start(d));
}

// Start values read once, now, by `getter(float* out)` (writes N floats).
template <std::size_t N, class Getter>
  requires std::is_invocable_v<Getter&, float*>
TweenBuilder Floats(Object& target, Getter&& getter, const float (&to)[N], float duration, TweenApplyFn fn,
                    void* context, int channel = 0) {
  float from[N] = {};
  getter(from);
  return Floats<N>(target, from, to, duration, fn, context, channel);
}

// One float.
inline TweenBuilder Float(Object& target, float from, float to, float duration, TweenApplyFn fn, void* context,
                          int channel = 0) {
  const float f[1] = {from};
  const float t[1] = {to};
  return Floats<1>(target, f, t, duration, fn, context, channel);
}

}  // namespace engine::tween
