// Reading back what the player heard: a recorded mix as mono samples, the moments where a sound
// effect starts in it, and how loud it is in between.
#pragma once
#include <string>
#include <vector>

namespace mix_analysis {

struct Mix {
  int sampleRate = 0;
  std::vector<float> samples;  // mono, -1..1 (channels averaged)
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// Any format the sound file library reads (the recorder writes 16-bit WAV). False with a message
// when the file is missing or not sound.
bool ReadMix(const std::string& path, Mix& out, std::string& error);

// Where effects start. The effects are noisy and bright (crackle, hiss, clicks) while the music is
// soft tonal chords, so the detector listens to the brightness of the mix: the loudness of its
// sample-to-sample change, in windows of `windowSeconds`. An onset is the first window at or above
// `onLevel` after the brightness has stayed under `offLevel` for `quietSeconds`; a sound that
// swells in is found where it gets that bright, not where it begins.
struct OnsetOptions {
  double windowSeconds = 0.01;
  float onLevel = 0.015f;   // about -36 dB of full scale
  float offLevel = 0.008f;
  double quietSeconds = 0.1;
};
std::vector<double> FindOnsets(const Mix& mix, const OnsetOptions& options = {});

// Root-mean-square level of the mix from `from` to `to` seconds (clamped to the recording).
float Rms(const Mix& mix, double from, double to);
// The loudest sample (0..1 of full scale) from `from` to `to` seconds.
float Peak(const Mix& mix, double from, double to);
// The highest root-mean-square level of any `window` seconds from `from` to `to`, stepping a
// tenth of a window: how loud the loudest moment there is.
float LoudestRms(const Mix& mix, double from, double to, double window);

}  // namespace mix_analysis
