// The mix analysis on mixes made here from the game's own clips, so the whole-level sound test
// can be trusted to hear an effect where there is one and nothing where there is none.
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "tests/sound/mix_analysis_helpers.h"
#include "tests/support/TempFiles.h"

namespace {
using engine::Sound;
using mix_analysis::Mix;

constexpr int kOutputRate = 44100;  // what the recorder writes

struct Placed {
  Sound sound;
  double at;
};

// Adds `clip` at `at` seconds, resampled linearly to the output rate as the sound library does,
// looping it to the end of the mix when `loop`.
void AddClip(Mix& mix, const engine::Clip& clip, double at, float gain, bool loop = false) {
  const double step = static_cast<double>(clip.sampleRate) / mix.sampleRate;
  const size_t first = static_cast<size_t>(at * mix.sampleRate);
  for (size_t i = first; i < mix.samples.size(); ++i) {
    double pos = static_cast<double>(i - first) * step;
    if (loop) pos = std::fmod(pos, static_cast<double>(clip.samples.size()));
    const size_t k = static_cast<size_t>(pos);
    if (k + 1 >= clip.samples.size()) {
      if (!loop) break;
      continue;
    }
    const double frac = pos - static_cast<double>(k);
    const double s = (clip.samples[k] * (1.0 - frac) + clip.samples[k + 1] * frac) / 32768.0;
    mix.samples[i] += static_cast<float>(s * gain);
  }
}

Mix MakeMix(double seconds, bool music, const std::vector<Placed>& effects) {
  Mix mix;
  mix.sampleRate = kOutputRate;
  mix.samples.assign(static_cast<size_t>(seconds * kOutputRate), 0.0f);
  if (music) AddClip(mix, engine::MusicClip(), 0.0, engine::AudioService::kMusicGain, true);
  for (const Placed& p : effects)
    AddClip(mix, engine::GetClip(p.sound), p.at, engine::AudioService::BaseGain(p.sound));
  return mix;
}

// Written and read back as the recorder writes it: 16-bit, extensible WAV header.
Mix ThroughAFile(const Mix& mix, const std::string& path) {
  SF_INFO info{};
  info.samplerate = mix.sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
  if (!out) return {};
  sf_writef_float(out, mix.samples.data(), static_cast<sf_count_t>(mix.samples.size()));
  sf_close(out);
  Mix back;
  std::string error;
  EXPECT_TRUE(mix_analysis::ReadMix(path, back, error)) << error;
  return back;
}

struct OnsetCase {
  const char* name;
  bool music;
  std::vector<Placed> effects;
  std::vector<double> expected;  // when the sounds heard start
};

TEST(MixAnalysis, FindsEachEffectOverTheMusicAndNothingInTheMusicAlone) {
  const std::vector<OnsetCase> cases = {
      {"music alone", true, {}, {}},
      {"silence", false, {}, {}},
      {"a stone in silence", false, {{Sound::StoneHit, 1.0}, {Sound::Crack, 1.0}}, {1.0}},
      {"play starts, then three stones over the music",
       true,
       {{Sound::Start, 0.5},
        {Sound::StoneHit, 2.0}, {Sound::Crack, 2.0},
        {Sound::StoneHit, 3.3}, {Sound::Crack, 3.3},
        {Sound::StoneHit, 4.5}, {Sound::Crack, 4.5}},
       {0.5, 2.0, 3.3, 4.5}},
      {"a coin and a click", true, {{Sound::Coin, 1.0}, {Sound::Button, 2.5}}, {1.0, 2.5}},
      {"the low-power warning's two beeps are one sound", true, {{Sound::Warning, 1.0}}, {1.0}},
  };
  test_support::TempDir dir("mix");
  for (const OnsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Mix mix = ThroughAFile(MakeMix(6.0, c.music, c.effects), dir.File("mix.wav"));
    ASSERT_EQ(mix.sampleRate, kOutputRate);
    const std::vector<double> onsets = mix_analysis::FindOnsets(mix);
    ASSERT_EQ(onsets.size(), c.expected.size()) << ::testing::PrintToString(onsets);
    // A sharp sound is found where it starts; the start of play swells in over half a second.
    for (size_t i = 0; i < onsets.size(); ++i) {
      EXPECT_GE(onsets[i], c.expected[i] - 0.02) << "onset " << i;
      EXPECT_LE(onsets[i], c.expected[i] + 0.5) << "onset " << i;
    }
  }
}

TEST(MixAnalysis, TheMusicIsLoudBetweenEffectsAndSilenceIsNot) {
  const Mix music = MakeMix(4.0, true, {});
  const Mix silence = MakeMix(4.0, false, {});
  // Anywhere in the loop, including its quietest half second.
  for (double t = 0.0; t < 3.5; t += 0.5) EXPECT_GT(mix_analysis::Rms(music, t, t + 0.5), 0.02f) << t;
  EXPECT_EQ(mix_analysis::Rms(silence, 0.0, 4.0), 0.0f);
  EXPECT_EQ(mix_analysis::Rms(music, 3.0, 2.0), 0.0f);  // an empty span
}

TEST(MixAnalysis, PeakAndLoudestMomentFindACoinInSilence) {
  const Mix mix = MakeMix(3.0, false, {{Sound::Coin, 1.0}});
  const float coinPeak = 0.8f * engine::AudioService::BaseGain(Sound::Coin);  // the clip's peak at its level
  EXPECT_NEAR(mix_analysis::Peak(mix, 0.0, 3.0), coinPeak, 0.01f);
  EXPECT_EQ(mix_analysis::Peak(mix, 0.0, 0.99), 0.0f);
  EXPECT_EQ(mix_analysis::Peak(mix, 1.7, 3.0), 0.0f);
  // The loudest quarter second is the coin's ring, far above the level of the whole span.
  const float loudest = mix_analysis::LoudestRms(mix, 0.0, 3.0, 0.25);
  EXPECT_GT(loudest, 3.0f * mix_analysis::Rms(mix, 0.0, 3.0));
  EXPECT_NEAR(loudest, mix_analysis::LoudestRms(mix, 0.9, 1.4, 0.25), 1e-4f);
  EXPECT_EQ(mix_analysis::LoudestRms(mix, 1.7, 3.0, 0.25), 0.0f);
}

TEST(MixAnalysis, AMissingFileIsAnError) {
  Mix mix;
  std::string error;
  EXPECT_FALSE(mix_analysis::ReadMix("/nonexistent/mix.wav", mix, error));
  EXPECT_NE(error.find("/nonexistent/mix.wav"), std::string::npos);
}

}  // namespace
