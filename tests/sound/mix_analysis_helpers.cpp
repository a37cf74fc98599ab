// Reading a recorded mix and finding the effects in it.
#include "tests/sound/mix_analysis_helpers.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace mix_analysis {

// The error text starts with the path, and `out` is touched only once the file has opened, so a
// failed open leaves the caller's mix as it was.
bool ReadMix(const std::string& path, Mix& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  // libsndfile counts a frame as one sample per channel, so the buffer holds frames times
  // channels.
  std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  out.sampleRate = info.samplerate;
  // Sized by the frames actually read, so a short read gives a shorter mix, not a silent tail.
  out.samples.assign(static_cast<size_t>(read), 0.0f);
  for (sf_count_t i = 0; i < read; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < info.channels; ++c) sum += interleaved[static_cast<size_t>(i * info.channels + c)];
    out.samples[static_cast<size_t>(i)] = sum / static_cast<float>(info.channels);
  }
  return true;
}

std::vector<double> FindOnsets(const Mix& mix, const OnsetOptions& options) {
  std::vector<double> onsets;
  // By default 0.01 s at 44100 Hz gives 441 samples.
  const size_t window = std::max<size_t>(2, static_cast<size_t>(options.windowSeconds * mix.sampleRate));
  // By default 0.1 / 0.01 gives 10 windows in a row.
  const int quietWindows = std::max(1, static_cast<int>(std::lround(options.quietSeconds / options.windowSeconds)));
  // Armed after a quiet spell and until the next onset, so a sound that swells in slowly through
  // the band between the two levels still counts once.
  bool armed = true;  // the recording starts in silence
  int quietFor = 0;
  // Starts at 1 because each difference needs the sample before it; a tail shorter than a window
  // is not examined.
  for (size_t start = 1; start + window <= mix.samples.size(); start += window) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) {
      const double d = mix.samples[i] - mix.samples[i - 1];
      sum += d * d;
    }
    const float brightness = static_cast<float>(std::sqrt(sum / static_cast<double>(window)));
    if (armed && brightness >= options.onLevel) {
      onsets.push_back(static_cast<double>(start) / mix.sampleRate);
      armed = false;
    }
    // One window at or above `offLevel` restarts the count, so the quiet must be unbroken.
    quietFor = brightness < options.offLevel ? quietFor + 1 : 0;
    if (quietFor >= quietWindows) armed = true;
  }
  return onsets;
}

namespace {
// Clamped before the cast, as a negative time has no unsigned index; the result can be one past
// the last sample, so callers use it as an exclusive end.
size_t IndexAt(const Mix& mix, double t) {
  return static_cast<size_t>(std::clamp(t * mix.sampleRate, 0.0, static_cast<double>(mix.samples.size())));
}
}  // namespace

float Rms(const Mix& mix, double from, double to) {
  const size_t a = IndexAt(mix, from), b = IndexAt(mix, to);
  // An empty or reversed span is 0, which also avoids dividing by zero.
  if (b <= a) return 0.0f;
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(mix.samples[i]) * mix.samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}

float Peak(const Mix& mix, double from, double to) {
  float peak = 0.0f;
  for (size_t i = IndexAt(mix, from), b = IndexAt(mix, to); i < b; ++i) peak = std::max(peak, std::abs(mix.samples[i]));
  return peak;
}

float LoudestRms(const Mix& mix, double from, double to, double window) {
  float loudest = 0.0f;
  // A 0.25 s window moves by 0.025 s. `window` must be positive or `t` never advances; a span
  // shorter than it gives 0.
  for (double t = from; t + window <= to; t += window / 10.0) loudest = std::max(loudest, Rms(mix, t, t + window));
  return loudest;
}

}  // namespace mix_analysis
