// Easing curves for tweens: the shape a value follows from its start (0) to its end (1).
#pragma once
#include <cstdint>

namespace engine {

// The curves are tweeny's (see EaseCurves.h). Back and Elastic overshoot their end on the way;
// Bounce stays inside it.
enum class Ease : std::uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  // The library's default for every tween that does not choose one: quick start, gentle stop,
  // which suits camera moves, UI slides and fades alike.
  Default = OutQuad,
};

inline constexpr Ease kDefaultEase = Ease::Default;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Eased progress for `t` in [0, 1]. `t` is clamped to [0, 1]; the result is exactly 0 at 0 and
// exactly 1 at 1 (tweeny's exponential curves stop 2^-10 short of their ends; pinning them keeps a
// tween from jumping at its start or end). In between it is tweeny's value.
float Evaluate(Ease ease, float t);

// "OutBack" etc.; "?" for a value outside the enum.
const char* EaseName(Ease ease);

}  // namespace engine
