// Building blocks for synthesising the clips: a seeded noise source, filters, oscillators and the
// final fade-and-normalise step. Internal to engine/audio. Everything is deterministic.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/MathUtil.h"

namespace engine::dsp {

inline constexpr double kPi = math::kPiDouble;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kRate = kClipSampleRate;

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline int SamplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Permuted congruential generator: good statistics for noise from a tiny state, and a fixed seed
// per clip keeps every run identical.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) { Next(); }
  std::uint32_t Next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto x = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (x >> rot) | (x << ((32u - rot) & 31u));
  }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
  double Bipolar() { return Unit() * 2.0 - 1.0; }                 // [-1, 1)

 private:
  std::uint64_t state_;
};

// Smooth random wobble: a new random level every `period` seconds, eased between.
class ValueNoise {
 public:
  ValueNoise(std::uint64_t seed, double period) : rng_(seed), step_(1.0 / (period * kRate)) {
    a_ = rng_.Bipolar();
    b_ = rng_.Bipolar();
  }
  double Next() {
    double eased = 0.5 - 0.5 * std::cos(kPi * t_);
    double v = a_ + (b_ - a_) * eased;
    t_ += step_;
    if (t_ >= 1.0) {
      t_ -= 1.0;
      a_ = b_;
      b_ = rng_.Bipolar();
    }
    return v;
  }

 private:
  Rng rng_;
  double step_;
  double t_ = 0.0, a_ = 0.0, b_ = 0.0;
};

// Two-pole filter (the usual cookbook forms). Coefficients can be changed every sample for sweeps.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad() = default;
  Biquad(Kind kind, double hz, double q) { Set(kind, hz, q); }

  void Set(Kind kind, double hz, double q) {
    hz = std::clamp(hz, 10.0, kRate * 0.45);
    double w = kTwoPi * hz / kRate;
    double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    switch (kind) {
      case Kind::LowPass:
        b0_ = (1.0 - cw) * 0.5;
        b1_ = 1.0 - cw;
        b2_ = b0_;
        break;
      case Kind::HighPass:
        b0_ = (1.0 + cw) * 0.5;
        b1_ = -(1.0 + cw);
        b2_ = b0_;
        break;
      case Kind::BandPass:  // 0 dB at the centre
        b0_ = alpha;
        b1_ = 0.0;
        b2_ = -alpha;
        break;
    }
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2.0 * cw / a0;
    a2_ = (1.0 - alpha) / a0;
  }

  double Process(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class OnePoleLowPass {
 public:
  explicit OnePoleLowPass(double hz) { Set(hz); }
  void Set(double hz) { a_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
  double Process(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 1.0, y_ = 0.0;
};

// Sine with a frequency that may change every sample (pitch sweeps stay continuous).
class SineOsc {
 public:
  double Next(double hz) {
    double v = std::sin(phase_);
    phase_ += kTwoPi * hz / kRate;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    return v;
  }

 private:
  double phase_ = 0.0;
};

// Sawtooth with the step smoothed (poly-BLEP) so low buzzes do not alias into hiss.
class SawOsc {
 public:
  explicit SawOsc(double startPhase = 0.0) : phase_(startPhase) {}
  double Next(double hz) {
    double dt = hz / kRate;
    double v = 2.0 * phase_ - 1.0 - Blep(phase_, dt);
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return v;
  }

 private:
  static double Blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }
  double phase_;
};

// Scales to `peak` and rounds to 16 bits, without fades (for loops that must stay seamless).
inline Clip ToClip(const std::vector<double>& x, double peak) {
  double loudest = 0.0;
  for (double v : x) loudest = std::max(loudest, std::abs(v));
  const double scale = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
  Clip clip;
  clip.sampleRate = kClipSampleRate;
  clip.samples.resize(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    double s = std::clamp(std::round(x[i] * scale), -32767.0, 32767.0);
    clip.samples[i] = static_cast<std::int16_t>(s);
  }
  return clip;
}

// Half-cosine ramps at both ends (so the first and last samples are exactly silent), then scales
// the whole clip so its loudest sample sits at `peak` of full scale.
inline Clip Finish(std::vector<double>& x, double peak, double fadeInSeconds, double fadeOutSeconds) {
  const int n = static_cast<int>(x.size());
  const int in = std::min(n, std::max(2, SamplesFor(fadeInSeconds)));
  const int out = std::min(n, std::max(2, SamplesFor(fadeOutSeconds)));
  for (int i = 0; i < in; ++i) x[i] *= 0.5 - 0.5 * std::cos(kPi * i / in);
  for (int i = 0; i < out; ++i) x[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / out);
  return ToClip(x, peak);
}

}  // namespace engine::dsp
