// The effect clips, each built from noise and oscillators with its own fixed seed, and the cache
// that makes them once per program.
#include <array>
#include <cmath>
#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/audio/Dsp.h"

namespace engine {
namespace {
using dsp::Biquad;
using dsp::kPi;
using dsp::kRate;
using dsp::kTwoPi;
using Kind = dsp::Biquad::Kind;

std::vector<double> Buffer(double seconds) { return std::vector<double>(dsp::SamplesFor(seconds), 0.0); }
double TimeOf(int i) { return i / kRate; }

// Bright filtered noise over a soft low bubbling; it swells in and out, so played back to back
// it reads as surging lava rather than as a cut loop.
Clip LavaHiss() {
  auto x = Buffer(1.8);
  dsp::Rng rng(101);
  Biquad hp(Kind::HighPass, 1800.0, 0.7), lp(Kind::LowPass, 6500.0, 0.7);
  Biquad rumble(Kind::LowPass, 260.0, 0.9);
  dsp::ValueNoise flutter(102, 0.07), bubble(103, 0.18);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double hiss = lp.Process(hp.Process(rng.Bipolar()));
    double low = rumble.Process(rng.Bipolar());
    x[i] = hiss * (0.78 + 0.22 * flutter.Next()) + low * (1.6 + 0.8 * bubble.Next());
  }
  return dsp::Finish(x, 0.55, 0.22, 0.32);
}

// A dull thud (sine dropping from 150 Hz) with a short bright click on top for the impact.
Clip StoneHit() {
  auto x = Buffer(0.28);
  dsp::Rng rng(202);
  dsp::SineOsc thud;
  Biquad click(Kind::BandPass, 3200.0, 1.2), grit(Kind::LowPass, 900.0, 0.7);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    double body = thud.Next(55.0 + 95.0 * std::exp(-t / 0.03)) * std::exp(-t / 0.07);
    double n = rng.Bipolar();
    double tick = click.Process(n) * std::exp(-t / 0.004);
    double dirt = grit.Process(n) * std::exp(-t / 0.025);
    x[i] = body + 1.8 * tick + 0.6 * dirt;
  }
  return dsp::Finish(x, 0.9, 0.001, 0.04);
}

// Ground cracking: sample-and-hold noise whose hold rate falls (the crunch drops in pitch),
// chopped into random grains, with a falling buzz underneath.
Clip Crack() {
  auto x = Buffer(0.65);
  dsp::Rng rng(303);
  Biquad band;
  Biquad toneLp(Kind::LowPass, 1200.0, 0.8);
  dsp::SawOsc tone;
  double held = 0.0, holdPhase = 0.0, grainLeft = 0.0, grainAmp = 1.0, grainAge = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    holdPhase += (400.0 + 5000.0 * std::exp(-t / 0.18)) / kRate;
    if (holdPhase >= 1.0) {
      holdPhase -= std::floor(holdPhase);
      held = rng.Bipolar();
    }
    if (grainLeft <= 0.0) {
      grainLeft = 0.008 + 0.017 * rng.Unit();
      grainAmp = 0.25 + 0.75 * rng.Unit();
      grainAge = 0.0;
    }
    grainLeft -= 1.0 / kRate;
    grainAge += 1.0 / kRate;
    double grain = grainAmp * std::exp(-grainAge / 0.007);
    band.Set(Kind::BandPass, 200.0 + 2500.0 * std::exp(-t / 0.2), 0.9);
    double crunch = band.Process(held) * 0.9 + held * 0.25;
    double buzz = toneLp.Process(tone.Next(70.0 + 250.0 * std::exp(-t / 0.15)));
    double env = (1.0 - std::exp(-t / 0.002)) * std::exp(-t / 0.22);
    x[i] = (crunch * grain + 0.35 * buzz) * env;
  }
  return dsp::Finish(x, 0.9, 0.002, 0.06);
}

// A low roar with random pops on top: each pop is a struck resonance at its own random pitch.
Clip Fire() {
  auto x = Buffer(1.4);
  dsp::Rng rng(404);
  Biquad roar(Kind::LowPass, 500.0, 0.7);
  Biquad pop(Kind::BandPass, 3000.0, 4.0);
  Biquad popHp(Kind::HighPass, 1200.0, 0.7);
  dsp::ValueNoise sway(405, 0.1);
  const double popsPerSample = 38.0 / kRate;
  double popEnv = 0.0, popDecay = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double impulse = 0.0;
    if (rng.Unit() < popsPerSample) {
      double a = 0.3 + 0.7 * rng.Unit() * rng.Unit();
      popEnv = std::max(popEnv, a);
      popDecay = std::exp(-1.0 / ((0.0005 + 0.0025 * rng.Unit()) * kRate));
      pop.Set(Kind::BandPass, 1500.0 + 3500.0 * rng.Unit(), 3.0 + 3.0 * rng.Unit());
      impulse = (rng.Unit() < 0.5 ? -1.0 : 1.0) * a * 6.0;
    }
    double crackle = pop.Process(impulse + popHp.Process(rng.Bipolar()) * popEnv);
    popEnv *= popDecay;
    double body = roar.Process(rng.Bipolar()) * (0.7 + 0.3 * sway.Next());
    x[i] = 1.2 * body + crackle;
  }
  return dsp::Finish(x, 0.75, 0.15, 0.3);
}

// One bell-like tone: a sine with a few quickly fading overtones.
double Chime(double hz, double t, double decay) {
  if (t < 0.0) return 0.0;
  double attack = 1.0 - std::exp(-t / 0.0015);
  double v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t) * std::exp(-t / 0.06) +
             0.12 * std::sin(kTwoPi * 3.0 * hz * t) * std::exp(-t / 0.03);
  return v * attack * std::exp(-t / decay);
}

// Two notes a fourth apart (B5 then E6): the short first one cut off as the second rings out.
Clip Coin() {
  auto x = Buffer(0.6);
  const double low = dsp::MidiHz(83), high = dsp::MidiHz(88), second = 0.075;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    double cut = t < second ? 1.0 : std::exp(-(t - second) / 0.008);
    x[i] = 0.8 * Chime(low, t, 0.06) * cut + Chime(high, t - second, 0.18);
  }
  return dsp::Finish(x, 0.8, 0.001, 0.05);
}

// A low falling sine for the boom, a burst of noise whose brightness drains away, and a long
// rumbling tail, all softly saturated together.
Clip Explosion() {
  auto x = Buffer(1.8);
  dsp::Rng rng(606);
  dsp::SineOsc boom;
  Biquad debris, rumble(Kind::LowPass, 120.0, 0.8);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    double n = rng.Bipolar();
    double b = boom.Next(32.0 + 70.0 * std::exp(-t / 0.12)) * (1.0 - std::exp(-t / 0.004)) * std::exp(-t / 0.35);
    debris.Set(Kind::LowPass, 150.0 + 2800.0 * std::exp(-t / 0.15), 0.7);
    double d = debris.Process(n) * (1.0 - std::exp(-t / 0.002)) * std::exp(-t / 0.55);
    double r = rumble.Process(n) * std::exp(-t / 0.8);
    double blast = n * std::exp(-t / 0.01);
    double sum = b + 0.7 * d + 2.5 * r + 0.4 * blast;
    x[i] = std::tanh(1.5 * sum);
  }
  return dsp::Finish(x, 0.95, 0.002, 0.25);
}

// A short high tick for buttons: two fast-dying sines and a breath of noise.
Clip Button() {
  auto x = Buffer(0.045);
  dsp::Rng rng(707);
  Biquad hp(Kind::HighPass, 3000.0, 0.7);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    x[i] = std::sin(kTwoPi * 2400.0 * t) * std::exp(-t / 0.006) +
           0.5 * std::sin(kTwoPi * 1200.0 * t) * std::exp(-t / 0.01) + 0.3 * hp.Process(rng.Bipolar()) * std::exp(-t / 0.0015);
  }
  return dsp::Finish(x, 0.6, 0.001, 0.01);
}

// Two detuned saws and a sub-octave, overdriven and wobbling: an unpleasant low buzz that sags.
Clip Trap() {
  auto x = Buffer(0.55);
  dsp::SawOsc a, b(0.37), sub(0.71);
  Biquad lp(Kind::LowPass, 2200.0, 1.6);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    double sag = 1.0 - 0.08 * t;
    double raw = a.Next(98.0 * sag) + b.Next(103.5 * sag) + 0.6 * sub.Next(49.0 * sag);
    double tremolo = 0.65 + 0.35 * std::sin(kTwoPi * 17.0 * t);
    x[i] = lp.Process(std::tanh(2.5 * raw)) * tremolo;
  }
  return dsp::Finish(x, 0.8, 0.006, 0.12);
}

// Noise through a narrowing band that sweeps up, with a rising tone inside it; swells, then stops.
Clip Start() {
  auto x = Buffer(1.0);
  dsp::Rng rng(909);
  Biquad band;
  dsp::SineOsc tone;
  const double top = 0.75;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    double rise = std::min(t / top, 1.0);
    band.Set(Kind::BandPass, 250.0 * std::pow(18.0, rise), 2.0);
    double env = t < top ? std::pow(rise, 1.5) : std::exp(-(t - top) / 0.08);
    x[i] = (band.Process(rng.Bipolar()) * 2.0 + 0.25 * tone.Next(180.0 * std::pow(5.0, rise))) * env;
  }
  return dsp::Finish(x, 0.8, 0.01, 0.05);
}

// Two soft falling beeps, a fifth apart, with a little square edge: the low-power alarm. Short
// and quiet enough to sit over the action without sounding like a loss.
Clip Warning() {
  auto x = Buffer(0.42);
  const double beep = 0.14, gap = 0.2;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double t = TimeOf(static_cast<int>(i));
    const bool second = t >= gap;
    const double local = second ? t - gap : t;
    if (local > beep) continue;
    const double f = second ? 587.0 : 880.0;
    const double env = std::min(local / 0.008, 1.0) * std::exp(-local / 0.07);
    const double s = std::sin(kTwoPi * f * t);
    x[i] = (0.8 * s + 0.2 * std::tanh(6.0 * s)) * env;
  }
  return dsp::Finish(x, 0.7, 0.002, 0.02);
}

}  // namespace

const char* SoundName(Sound s) {
  switch (s) {
    case Sound::LavaHiss: return "LavaHiss";
    case Sound::StoneHit: return "StoneHit";
    case Sound::Crack: return "Crack";
    case Sound::Fire: return "Fire";
    case Sound::Coin: return "Coin";
    case Sound::Explosion: return "Explosion";
    case Sound::Button: return "Button";
    case Sound::Trap: return "Trap";
    case Sound::Start: return "Start";
    case Sound::Warning: return "Warning";
  }
  return "?";
}

Clip SynthesizeClip(Sound s) {
  switch (s) {
    case Sound::LavaHiss: return LavaHiss();
    case Sound::StoneHit: return StoneHit();
    case Sound::Crack: return Crack();
    case Sound::Fire: return Fire();
    case Sound::Coin: return Coin();
    case Sound::Explosion: return Explosion();
    case Sound::Button: return Button();
    case Sound::Trap: return Trap();
    case Sound::Start: return Start();
    case Sound::Warning: return Warning();
  }
  return {};
}

const Clip& GetClip(Sound s) {
  // Each clip is made on its first use (a few milliseconds), so a sound service warming up over
  // several frames makes one at a time; call_once keeps that thread-safe.
  static std::array<Clip, kSoundCount> clips;
  static std::array<std::once_flag, kSoundCount> made;
  const int index = static_cast<int>(s);
  if (index < 0 || index >= kSoundCount) {
    static const Clip empty{kClipSampleRate, {}};
    return empty;
  }
  std::call_once(made[index], [index] { clips[index] = SynthesizeClip(static_cast<Sound>(index)); });
  return clips[index];
}

}  // namespace engine
