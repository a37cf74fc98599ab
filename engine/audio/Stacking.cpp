// The loudness envelope of a clip and the factor that keeps its copies from piling up.
#include "engine/audio/Stacking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

LoudnessEnvelope::LoudnessEnvelope(const Clip& clip) : samples_(static_cast<long>(clip.samples.size())) {
  const long blocks = (samples_ + kBlock - 1) / kBlock;
  std::vector<float> loudest(static_cast<size_t>(blocks), 0.0f);
  for (long i = 0; i < samples_; ++i) {
    const float v = static_cast<float>(std::abs(static_cast<int>(clip.samples[static_cast<size_t>(i)]))) / 32767.0f;
    float& block = loudest[static_cast<size_t>(i / kBlock)];
    block = std::max(block, v);
  }
  for (float v : loudest) peak_ = std::max(peak_, v);
  // A position inside block k reaches a block into k + 1, and the slack beyond that.
  const long slack = std::lround(kSlackSeconds * std::max(clip.sampleRate, 1));
  const long reach = 1 + (slack + kBlock - 1) / kBlock;
  ahead_.assign(static_cast<size_t>(blocks), 0.0f);
  for (long k = 0; k < blocks; ++k) {
    const long last = std::min(blocks - 1, k + reach);
    ahead_[static_cast<size_t>(k)] = *std::max_element(loudest.begin() + k, loudest.begin() + last + 1);
  }
}

float LoudnessEnvelope::At(long position) const {
  if (position < 0) position = 0;
  if (position >= samples_) return 0.0f;
  return ahead_[static_cast<size_t>(position / kBlock)];
}

float StackingScale(const LoudnessEnvelope& envelope, std::span<const SoundingCopy> sounding, float gain) {
  const float alone = gain * envelope.Peak();
  if (sounding.empty() || alone <= 0.0f) return 1.0f;
  // The loudest the copies together would get at full gain, block by block over the new copy.
  float loudest = 0.0f;
  for (long at = 0; at < envelope.Samples(); at += LoudnessEnvelope::kBlock) {
    float sum = gain * envelope.At(at);
    for (const SoundingCopy& copy : sounding) sum += copy.gain * envelope.At(copy.position + at);
    loudest = std::max(loudest, sum);
  }
  const float allowed = kCopiesHeadroom * alone;
  return loudest > allowed ? allowed / loudest : 1.0f;
}

}  // namespace engine
