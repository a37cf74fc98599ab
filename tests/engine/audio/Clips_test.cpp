// The synthesised clips: length, level, clean ends, determinism, and that each sounds like what it
// stands for (pitch direction, brightness, the coin's two notes, a seamless music loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {
namespace {

constexpr double kFull = 32767.0;

int Peak(const Clip& c) {
  int peak = 0;
  for (std::int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

int Index(const Clip& c, double seconds) {
  return std::clamp(static_cast<int>(seconds * c.sampleRate), 0, static_cast<int>(c.samples.size()));
}

// Rough dominant frequency of a stretch: half the zero-crossing rate.
double CrossingHz(const Clip& c, double from, double to) {
  const int a = Index(c, from), b = Index(c, to);
  int crossings = 0;
  for (int i = a + 1; i < b; ++i)
    if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) ++crossings;
  return crossings * 0.5 * c.sampleRate / std::max(1, b - a);
}

// Power at one frequency over a stretch (Goertzel).
double PowerAt(const Clip& c, double hz, double from, double to) {
  const double w = 2.0 * 3.14159265358979 * hz / c.sampleRate, k = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (int i = Index(c, from); i < Index(c, to); ++i) {
    const double s0 = c.samples[i] / kFull + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

double Rms(const Clip& c, double from, double to) {
  const int a = Index(c, from), b = Index(c, to);
  double sum = 0.0;
  for (int i = a; i < b; ++i) sum += static_cast<double>(c.samples[i]) * c.samples[i];
  return std::sqrt(sum / std::max(1, b - a)) / kFull;
}

struct Expected {
  Sound sound;
  double minSeconds, maxSeconds;
};
constexpr Expected kClips[] = {
    {Sound::LavaHiss, 1.0, 3.0}, {Sound::StoneHit, 0.1, 0.5},  {Sound::Crack, 0.3, 1.0},
    {Sound::Fire, 0.8, 3.0},     {Sound::Coin, 0.3, 1.0},      {Sound::Explosion, 1.0, 3.0},
    {Sound::Button, 0.02, 0.1},  {Sound::Trap, 0.3, 1.0},      {Sound::Start, 0.5, 1.5},
    {Sound::Warning, 0.3, 0.6},
};

class EachClip : public ::testing::TestWithParam<Expected> {};

TEST_P(EachClip, HasItsLengthAndLevelAndSilentEnds) {
  const Expected e = GetParam();
  const Clip& c = GetClip(e.sound);
  ASSERT_FALSE(c.samples.empty());
  EXPECT_EQ(c.sampleRate, kClipSampleRate);
  EXPECT_GE(c.Seconds(), e.minSeconds);
  EXPECT_LE(c.Seconds(), e.maxSeconds);

  const int peak = Peak(c);
  EXPECT_GE(peak, 0.3 * kFull);
  EXPECT_LE(peak, kFull);
  // Nothing pinned at full scale: a clipped clip would have been squared off.
  EXPECT_EQ(std::count_if(c.samples.begin(), c.samples.end(), [](std::int16_t s) { return s >= 32767 || s <= -32767; }), 0);

  // Faded in and out: starting or stopping a clip never jumps.
  const int n = static_cast<int>(c.samples.size());
  EXPECT_LE(std::abs(c.samples[0]), 0.01 * kFull);
  EXPECT_LE(std::abs(c.samples[n - 1]), 0.01 * kFull);
  for (int i = 0; i < 2; ++i) {
    EXPECT_LE(std::abs(c.samples[1 + i]), 0.05 * kFull) << "sample " << 1 + i;
    EXPECT_LE(std::abs(c.samples[n - 2 - i]), 0.05 * kFull) << "sample " << n - 2 - i;
  }
}

TEST_P(EachClip, IsTheSameEveryTime) {
  const Sound s = GetParam().sound;
  const Clip a = SynthesizeClip(s), b = SynthesizeClip(s);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_EQ(a.samples, GetClip(s).samples);
  EXPECT_EQ(&GetClip(s), &GetClip(s));  // cached, so its storage never moves
}

INSTANTIATE_TEST_SUITE_P(Clips, EachClip, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Expected>& info) { return SoundName(info.param.sound); });

TEST(Clips, AreAllDifferent) {
  for (int i = 0; i < kSoundCount; ++i)
    for (int j = i + 1; j < kSoundCount; ++j)
      EXPECT_NE(GetClip(static_cast<Sound>(i)).samples, GetClip(static_cast<Sound>(j)).samples)
          << SoundName(static_cast<Sound>(i)) << " vs " << SoundName(static_cast<Sound>(j));
}

TEST(Clips, CoinRingsTwoNotesLowThenHigh) {
  const Clip& c = GetClip(Sound::Coin);
  const double low = 987.77, high = 1318.51;
  EXPECT_GT(PowerAt(c, low, 0.01, 0.07), 10.0 * PowerAt(c, high, 0.01, 0.07));
  EXPECT_GT(PowerAt(c, high, 0.15, 0.35), 10.0 * PowerAt(c, low, 0.15, 0.35));
}

TEST(Clips, CrackFallsAndStartRises) {
  const Clip& crack = GetClip(Sound::Crack);
  EXPECT_GT(CrossingHz(crack, 0.01, 0.12), 1.5 * CrossingHz(crack, 0.35, 0.55));
  const Clip& start = GetClip(Sound::Start);
  EXPECT_GT(CrossingHz(start, 0.55, 0.72), 2.0 * CrossingHz(start, 0.1, 0.3));
}

TEST(Clips, HissIsBrightAndBoomsAreLow) {
  EXPECT_GT(CrossingHz(GetClip(Sound::LavaHiss), 0.3, 1.4), 1500.0);
  EXPECT_LT(CrossingHz(GetClip(Sound::Explosion), 0.05, 0.6), 500.0);
  EXPECT_LT(CrossingHz(GetClip(Sound::StoneHit), 0.02, 0.2), 500.0);
  EXPECT_LT(CrossingHz(GetClip(Sound::Trap), 0.05, 0.4), 800.0);
}

TEST(Music, IsAFewBarsCalmAndLevel) {
  const Clip& m = MusicClip();
  EXPECT_EQ(m.sampleRate, kClipSampleRate);
  EXPECT_GE(m.Seconds(), 8.0);
  EXPECT_LE(m.Seconds(), 16.0);
  const int peak = Peak(m);
  EXPECT_GE(peak, 0.3 * kFull);
  EXPECT_LT(peak, kFull);
  EXPECT_LT(CrossingHz(m, 0.0, m.Seconds()), 800.0);
  // No dip or swell at the loop point: the level there matches the middle of the loop.
  const double middle = Rms(m, 4.0, 8.0);
  EXPECT_GT(Rms(m, 0.0, 0.5), 0.5 * middle);
  EXPECT_GT(Rms(m, m.Seconds() - 0.5, m.Seconds()), 0.5 * middle);
  EXPECT_LT(Rms(m, 0.0, 0.5), 2.0 * middle);
}

TEST(Music, LoopsWithoutASeam) {
  // Wrapping from the last sample to the first is no bigger a step than the music takes anyway
  // on either side of it; a cut-off render would jump there.
  const Clip& m = MusicClip();
  const int n = static_cast<int>(m.samples.size());
  int nearby = 0;
  for (int i = 1; i < 64; ++i) {
    nearby = std::max(nearby, std::abs(m.samples[i] - m.samples[i - 1]));
    nearby = std::max(nearby, std::abs(m.samples[n - i] - m.samples[n - i - 1]));
  }
  EXPECT_LE(std::abs(m.samples.front() - m.samples.back()), 2 * nearby);
  EXPECT_GT(nearby, 0);
}

TEST(Music, IsTheSameEveryTime) {
  EXPECT_EQ(SynthesizeMusic().samples, MusicClip().samples);
}

// Made a bar a step (as the browser spreads it over frames), it is the music made at once.
TEST(Music, MadeInStepsIsTheSameAsMadeAtOnce) {
  int steps = 0;
  while (MakeMusicStep()) ASSERT_LT(++steps, 64) << "the steps never end";
  EXPECT_FALSE(MakeMusicStep());
  EXPECT_EQ(MusicClip().samples, SynthesizeMusic().samples) << "after " << steps << " steps";
}

}  // namespace
}  // namespace engine
