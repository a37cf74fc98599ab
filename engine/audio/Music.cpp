// The background music: four bars of warm pad chords, a soft bass and a plucked arpeggio with a
// short echo, at 75 beats a minute (12.8 s). Notes that ring past the end are folded back onto
// the start, so the clip loops with no seam.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Dsp.h"

namespace engine {
namespace {
using dsp::kPi;
using dsp::kRate;
using dsp::kTwoPi;

constexpr double kBeat = 60.0 / 75.0;
constexpr double kBar = 4.0 * kBeat;
constexpr int kBars = 4;

struct Chord {
  std::array<int, 4> pad;  // MIDI notes, voiced close together so the changes glide
  int bass;
};
// IV - vi - ii - V in C major: never resolves to the tonic, so it keeps turning over calmly.
constexpr std::array<Chord, kBars> kChords = {{
    {{53, 57, 60, 64}, 41},  // Fmaj7
    {{57, 60, 64, 67}, 45},  // Am7
    {{53, 57, 60, 62}, 38},  // Dm7
    {{55, 59, 62, 64}, 43},  // G6
}};

// Adds `note` into the loop starting at `start` (in samples), wrapping past the end.
void AddWrapped(std::vector<double>& loop, int start, const std::vector<double>& note, double gain) {
  const std::size_t n = loop.size();
  std::size_t at = static_cast<std::size_t>(start) % n;
  for (double v : note) {
    loop[at] += v * gain;
    if (++at == n) at = 0;
  }
}

// One period of a soft, rounded wave: harmonics falling off steeply, like a mellow string pad.
std::vector<double> PadTable() {
  constexpr int kSize = 2048;
  std::vector<double> table(kSize + 1);
  for (int i = 0; i <= kSize; ++i) {
    double v = 0.0;
    for (int h = 1; h <= 10; ++h) v += std::sin(kTwoPi * h * i / kSize) / std::pow(h, 1.8);
    table[i] = v;
  }
  return table;
}

double ReadTable(const std::vector<double>& table, double phase) {
  const double pos = phase * static_cast<double>(table.size() - 1);
  const int i = static_cast<int>(pos);
  const double f = pos - i;
  return table[i] + (table[i + 1] - table[i]) * f;
}

// Sine and its harmonics by rotating a unit phasor: exact enough over a few seconds and far
// cheaper than a sine call per sample, which keeps start-up short.
class Phasor {
 public:
  explicit Phasor(double hz) : stepC_(std::cos(kTwoPi * hz / kRate)), stepS_(std::sin(kTwoPi * hz / kRate)) {}
  double Sin() const { return s_; }
  double Cos() const { return c_; }
  void Advance() {
    const double c = c_ * stepC_ - s_ * stepS_;
    s_ = s_ * stepC_ + c_ * stepS_;
    c_ = c;
  }

 private:
  double stepC_, stepS_;
  double c_ = 1.0, s_ = 0.0;
};

double DecayPerSample(double seconds) { return std::exp(-1.0 / (seconds * kRate)); }

void RampTail(std::vector<double>& note, double seconds) {
  const int ramp = std::min(static_cast<int>(note.size()), dsp::SamplesFor(seconds));
  for (int k = 0; k < ramp; ++k) note[note.size() - 1 - k] *= static_cast<double>(k) / ramp;
}

// A pad note lasting one bar: slow swell in, then a release that overlaps the next chord's swell.
std::vector<double> PadNote(const std::vector<double>& table, double hz, double phaseSeed) {
  constexpr double kAttack = 0.5, kRelease = 0.35;
  std::vector<double> out(dsp::SamplesFor(kBar + 8.0 * kRelease));
  const double detune = std::pow(2.0, 6.0 / 1200.0);
  double p1 = phaseSeed, p2 = std::fmod(phaseSeed + 0.5, 1.0);
  const double d1 = hz * detune / kRate, d2 = hz / detune / kRate;
  const int attackEnd = dsp::SamplesFor(kAttack), releaseStart = dsp::SamplesFor(kBar);
  const double release = DecayPerSample(kRelease);
  double fall = 1.0;
  for (int j = 0; j < static_cast<int>(out.size()); ++j) {
    double env = j < attackEnd ? 0.5 - 0.5 * std::cos(kPi * j / attackEnd) : 1.0;
    if (j >= releaseStart) {
      env *= fall;
      fall *= release;
    }
    out[j] = (ReadTable(table, p1) + ReadTable(table, p2)) * env;
    p1 += d1;
    p2 += d2;
    if (p1 >= 1.0) p1 -= 1.0;
    if (p2 >= 1.0) p2 -= 1.0;
  }
  // The tail ends on an exponential that is already near silence; ramp the last bit to zero.
  RampTail(out, 0.05);
  return out;
}

// A round bass: mostly fundamental, a little second and third harmonic for warmth.
std::vector<double> BassNote(double hz, double seconds) {
  constexpr double kRelease = 0.2;
  std::vector<double> out(dsp::SamplesFor(seconds + 6.0 * kRelease));
  Phasor osc(hz);
  const double onset = DecayPerSample(0.012), settle = DecayPerSample(0.25), release = DecayPerSample(kRelease);
  const int releaseStart = dsp::SamplesFor(seconds);
  double attack = 1.0, body = 1.0, fall = 1.0;
  for (int j = 0; j < static_cast<int>(out.size()); ++j) {
    double env = (1.0 - attack) * (0.65 + 0.35 * body);
    attack *= onset;
    body *= settle;
    if (j >= releaseStart) {
      env *= fall;
      fall *= release;
    }
    const double s = osc.Sin(), c = osc.Cos();
    out[j] = (s + 0.25 * 2.0 * s * c + 0.08 * s * (3.0 - 4.0 * s * s)) * env;  // sin w, sin 2w, sin 3w
    osc.Advance();
  }
  RampTail(out, 0.03);
  return out;
}

// A plucked note: quick attack, a brief bright overtone, a gentle decay.
std::vector<double> PluckNote(double hz) {
  std::vector<double> out(dsp::SamplesFor(1.2));
  Phasor osc(hz);
  const double decay = DecayPerSample(0.3), brightDecay = DecayPerSample(0.08), onset = DecayPerSample(0.004);
  double env = 1.0, bright = 0.25, attack = 1.0;
  for (double& v : out) {
    const double s = osc.Sin();
    v = (s + bright * 2.0 * s * osc.Cos()) * env * (1.0 - attack);
    env *= decay;
    bright *= brightDecay;
    attack *= onset;
    osc.Advance();
  }
  RampTail(out, 0.03);
  return out;
}

// The loop made one bar at a time, so its making can be spread over frames. The bars are made
// in order, so the samples are the same however many steps it takes.
class MusicBuilder {
 public:
  MusicBuilder() : loop_(dsp::SamplesFor(kBars * kBar), 0.0), table_(PadTable()), rng_(1234) {}
  bool Done() const { return bar_ == kBars; }
  void AddBar() {
    if (Done()) return;
    const Chord& chord = kChords[bar_];
    const int barStart = dsp::SamplesFor(bar_ * kBar);

    for (int note : chord.pad) AddWrapped(loop_, barStart, PadNote(table_, dsp::MidiHz(note), rng_.Unit()), 0.11);

    // Root held for two beats, the fifth on beat three, the root an octave up on beat four.
    AddWrapped(loop_, barStart, BassNote(dsp::MidiHz(chord.bass), 1.9 * kBeat), 0.34);
    AddWrapped(loop_, barStart + dsp::SamplesFor(2 * kBeat), BassNote(dsp::MidiHz(chord.bass + 7), 0.9 * kBeat), 0.28);
    AddWrapped(loop_, barStart + dsp::SamplesFor(3 * kBeat), BassNote(dsp::MidiHz(chord.bass + 12), 0.9 * kBeat), 0.22);

    // Eighth notes up and back down the chord an octave above the pad, each echoed a dotted
    // eighth later, twice, softer each time.
    constexpr std::array<int, 8> kPattern = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int step = 0; step < 8; ++step) {
      const int index = kPattern[step];
      const int midi = index < 4 ? chord.pad[index] + 12 : chord.pad[0] + 24;
      const std::vector<double> pluck = PluckNote(dsp::MidiHz(midi));
      const double accent = step % 2 == 0 ? 1.0 : 0.75;
      const int at = barStart + dsp::SamplesFor(step * kBeat / 2.0);
      AddWrapped(loop_, at, pluck, 0.12 * accent);
      AddWrapped(loop_, at + dsp::SamplesFor(0.75 * kBeat), pluck, 0.04 * accent);
      AddWrapped(loop_, at + dsp::SamplesFor(1.5 * kBeat), pluck, 0.015 * accent);
    }
    ++bar_;
  }
  Clip Finish() {
    while (!Done()) AddBar();
    return dsp::ToClip(loop_, 0.7);
  }

 private:
  std::vector<double> loop_;
  std::vector<double> table_;
  dsp::Rng rng_;
  int bar_ = 0;
};

// The music made once per program, in steps or at once.
struct MusicCache {
  std::mutex lock;
  std::optional<MusicBuilder> building;
  std::optional<Clip> clip;
};

MusicCache& Cache() {
  static MusicCache cache;
  return cache;
}

}  // namespace

Clip SynthesizeMusic() { return MusicBuilder().Finish(); }

bool MakeMusicStep() {
  MusicCache& c = Cache();
  std::lock_guard<std::mutex> hold(c.lock);
  if (c.clip) return false;
  if (!c.building) {
    c.building.emplace();  // the wave table: a step of its own
    return true;
  }
  c.building->AddBar();
  if (c.building->Done()) {
    c.clip.emplace(c.building->Finish());
    c.building.reset();
    return false;
  }
  return true;
}

const Clip& MusicClip() {
  MusicCache& c = Cache();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.clip) {
    if (!c.building) c.building.emplace();
    c.clip.emplace(c.building->Finish());
    c.building.reset();
  }
  return *c.clip;
}

}  // namespace engine
