// Copies of one clip piling up: the factor each new copy turns the crowd down by, and, mixed
// sample by sample as the output would, a crowd of any size staying within its headroom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Stacking.h"

namespace engine {
namespace {

long SamplesAt(double seconds) { return std::lround(seconds * kClipSampleRate); }

struct ScaleCase {
  const char* name;
  std::vector<SoundingCopy> sounding;
  float gain;
  float low, high;  // the factor expected
};

TEST(Stacking, ANewCopyTurnsTheCrowdDownOnlyWhenItWouldPileUp) {
  const LoudnessEnvelope coin(GetClip(Sound::Coin));
  const float h = kCopiesHeadroom;
  const std::vector<ScaleCase> cases = {
      {"alone", {}, 0.7f, 1.0f, 1.0f},
      {"after a copy that has ended", {{coin.Samples(), 0.7f}}, 0.7f, 1.0f, 1.0f},
      {"over a copy's quiet tail", {{SamplesAt(0.55), 0.7f}}, 0.7f, 1.0f, 1.0f},
      {"over a copy turned far down already", {{0, 0.05f}}, 0.7f, 1.0f, 1.0f},
      // Copies in step are as many times as loud at every moment: each keeps the headroom's share.
      {"with a copy started at the same moment", {{0, 0.7f}}, 0.7f, h / 2, h / 2},
      {"with five copies started at the same moment", std::vector<SoundingCopy>(5, {0, 0.7f}), 0.7f, h / 6, h / 6},
      // A copy one frame ahead still rings near its peak when the new one reaches its own.
      {"a frame after another", {{SamplesAt(1.0 / 60.0), 0.7f}}, 0.7f, h / 2, 0.9f},
      // The share allowed is of the new copy alone: a quiet new copy over a loud crowd turns the
      // crowd down to its own level rather than let it through.
      {"a quiet copy over a loud one", {{0, 0.7f}}, 0.07f, 0.0f, 1.5f * h * 0.07f / 0.7f},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float scale = StackingScale(coin, c.sounding, c.gain);
    EXPECT_GE(scale, c.low - 1e-4f);
    EXPECT_LE(scale, c.high + 1e-4f);
    EXPECT_GT(scale, 0.0f);
  }
}

TEST(Stacking, TheEnvelopeBoundsTheClipAndLooksAheadOverTheSlack) {
  for (int i = 0; i < kSoundCount; ++i) {
    const Clip& clip = GetClip(static_cast<Sound>(i));
    SCOPED_TRACE(SoundName(static_cast<Sound>(i)));
    const LoudnessEnvelope envelope(clip);
    const long slack = SamplesAt(LoudnessEnvelope::kSlackSeconds);
    float peak = 0.0f;
    for (long at = 0; at < envelope.Samples(); ++at) {
      const float v = static_cast<float>(std::abs(static_cast<int>(clip.samples[static_cast<size_t>(at)]))) / 32767.0f;
      peak = std::max(peak, v);
      // Every sample is covered from any position up to the slack before it.
      for (long back : {0L, slack / 2, slack})
        ASSERT_GE(envelope.At(std::max(0L, at - back)), v) << "sample " << at << ", " << back << " before";
    }
    EXPECT_FLOAT_EQ(envelope.Peak(), peak);
    EXPECT_EQ(envelope.At(envelope.Samples()), 0.0f);
  }
}

// A burst mixed as the output mixes it: at each start every copy still sounding takes the factor,
// then the copies' samples are summed with the gains each had at the time.
struct Burst {
  const char* name;
  std::vector<int> startFrames;  // at 60 frames a second
};

float PeakOfBurst(const Clip& clip, const std::vector<int>& startFrames, bool stacked) {
  const LoudnessEnvelope envelope(clip);
  struct Copy {
    long start;
    std::vector<std::pair<long, float>> gains;  // from this output sample on, this gain
  };
  std::vector<Copy> copies;
  for (int frame : startFrames) {
    const long now = SamplesAt(frame / 60.0);
    std::vector<SoundingCopy> sounding;
    for (const Copy& c : copies)
      if (now - c.start < envelope.Samples()) sounding.push_back({now - c.start, c.gains.back().second});
    const float scale = stacked ? StackingScale(envelope, sounding, 0.7f) : 1.0f;
    for (Copy& c : copies)
      if (now - c.start < envelope.Samples()) c.gains.push_back({now, c.gains.back().second * scale});
    copies.push_back({now, {{now, 0.7f * scale}}});
  }
  const long end = copies.back().start + envelope.Samples();
  std::vector<double> mix(static_cast<size_t>(end), 0.0);
  for (const Copy& c : copies) {
    size_t g = 0;
    for (long t = c.start; t < c.start + envelope.Samples(); ++t) {
      while (g + 1 < c.gains.size() && c.gains[g + 1].first <= t) ++g;
      mix[static_cast<size_t>(t)] += c.gains[g].second * clip.samples[static_cast<size_t>(t - c.start)] / 32767.0;
    }
  }
  double peak = 0.0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  return static_cast<float>(peak);
}

TEST(Stacking, ACrowdOfCopiesOfAnySizeStaysWithinItsHeadroomAndIsFullerThanOne) {
  const Clip& clip = GetClip(Sound::Coin);
  const float alone = 0.7f * LoudnessEnvelope(clip).Peak();
  std::vector<int> everyFrame(60), allAtOnce(20, 0), everyOther(20);
  for (int i = 0; i < 60; ++i) everyFrame[static_cast<size_t>(i)] = i;
  for (int i = 0; i < 20; ++i) everyOther[static_cast<size_t>(i)] = 2 * i;
  const std::vector<Burst> bursts = {
      // Twenty coins landing in reverse order, fast ones first: the reward's flight at 60 Hz.
      {"a reward's burst", {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 13, 15, 17, 20, 22, 26, 30, 34, 40}},
      {"two copies a frame apart", {0, 1}},
      {"twenty at once", allAtOnce},
      {"every other frame", everyOther},
      {"sixty, one a frame", everyFrame},
  };
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.name);
    const float peak = PeakOfBurst(clip, b.startFrames, true);
    EXPECT_LE(peak, kCopiesHeadroom * alone + 1e-3f);
    EXPECT_GT(peak, 1.05f * alone) << "the crowd sounds no fuller than one copy";
    // Without the factor the same crowd goes past full scale or close to it.
    EXPECT_GT(PeakOfBurst(clip, b.startFrames, false), kCopiesHeadroom * alone + 0.05f);
  }
}

}  // namespace
}  // namespace engine
