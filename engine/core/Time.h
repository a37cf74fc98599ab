// Frame time as the game reads it: delta (scaled and unscaled), game time, time scale, frames.
#pragma once
#include <cstdint>

namespace engine {

class Time {
 public:
  static float DeltaTime() { return s_.delta; }          // seconds of this frame, times the time scale
  static float UnscaledDeltaTime() { return s_.unscaledDelta; }
  static float GameTime() { return s_.time; }            // scaled seconds since the world began
  static float UnscaledTime() { return s_.unscaledTime; }
  static float TimeSinceLevelLoad() { return s_.time - s_.levelLoadTime; }
  static float TimeScale() { return s_.timeScale; }
  static void SetTimeScale(float s) { s_.timeScale = s < 0 ? 0 : s; }
  static std::int64_t FrameCount() { return s_.frame; }
  static constexpr float kFixedDeltaTime = 0.02f;

 private:
  friend class World;
  struct State {
    float delta, unscaledDelta, time, unscaledTime, levelLoadTime;
    float timeScale;
    std::int64_t frame;
  };
  static constexpr State kInitial{0, 0, 0, 0, 0, 1, 0};
  static inline State s_ = kInitial;
};

}  // namespace engine
