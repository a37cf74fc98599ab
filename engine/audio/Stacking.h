// How loud copies of one clip may get together. A burst of coins landing a frame or two apart
// starts many copies of the same clip whose peaks nearly coincide; summed at full level they would
// clip. Every time a copy starts, it and the copies of its clip still sounding are all turned down
// by one factor, so that their summed loudness stays within a fixed headroom over one copy alone,
// however many there are. Internal to engine/audio; used by the OpenAL device.
#pragma once
#include <span>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

// Copies of one clip together peak at most this many times one copy at the same gain: a crowd of
// coins (one at 0.56 of full scale) sounds fuller than one coin, yet stays clear of full scale and
// under the explosion (0.95), the loudest sound of the mix.
inline constexpr float kCopiesHeadroom = 1.5f;
// At most this many copies of one clip sound at once; another takes over the oldest of them rather
// than cutting off a different sound.
inline constexpr int kMostCopies = 6;

// A clip's loudness over time, coarse and on the safe side: at any position, the loudest sample
// (0..1 of full scale) from there over the following block and the slack after it. The slack
// covers how far a copy may have played on between reading its position and the new copy starting
// (the mixer runs a period at a time).
class LoudnessEnvelope {
 public:
  static constexpr int kBlock = 128;
  static constexpr double kSlackSeconds = 0.03;

  LoudnessEnvelope() = default;
  explicit LoudnessEnvelope(const Clip& clip);

  // At `position` samples into the clip; 0 past its end.
  float At(long position) const;
  // The loudest sample of the clip.
  float Peak() const { return peak_; }
  long Samples() const { return samples_; }

 private:
  std::vector<float> ahead_;  // per block: loudest sample from the block's start over the window
  long samples_ = 0;
  float peak_ = 0.0f;
};

// A copy of the clip already sounding: how far into the clip it is and its gain now.
struct SoundingCopy {
  long position = 0;
  float gain = 0.0f;
};

// The factor in (0, 1] by which the copies `sounding` and a new copy at `gain` (starting now) are
// all multiplied, so that their summed loudness stays within kCopiesHeadroom times the new copy
// alone, at every moment until the new copy ends (the copies sounding end before it).
float StackingScale(const LoudnessEnvelope& envelope, std::span<const SoundingCopy> sounding, float gain);

}  // namespace engine
