// Sound output through OpenAL 1.1 (desktop and the browser build alike): a fixed pool of effect
// sources, one looping music source with a gain fade, one buffer per clip made on first use.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Stacking.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
#define EMBER_QUIET_ALSA 1
#include <dlfcn.h>

#include <cstdlib>
#else
#define EMBER_QUIET_ALSA 0
#endif

namespace engine {
namespace {

#if EMBER_QUIET_ALSA
// With no sound card (build machines, servers) opening the default device makes the ALSA library
// and OpenAL print a page of errors. That case is expected, we fall back to silence, so both are
// hushed while the device opens. OpenAL's own level is only set when the user has not set one.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietOpen {
 public:
  QuietOpen() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (lib_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&IgnoreAlsaError);
  }
  ~QuietOpen() {
    if (setHandler_) setHandler_(nullptr);  // back to the library's default
    if (lib_) dlclose(lib_);
  }
  QuietOpen(const QuietOpen&) = delete;
  QuietOpen& operator=(const QuietOpen&) = delete;

 private:
  using SetHandler = int (*)(AlsaErrorHandler);
  void* lib_ = nullptr;
  SetHandler setHandler_ = nullptr;
};
#else
struct QuietOpen {};
#endif

class OpenALDevice final : public AudioDevice {
 public:
  ~OpenALDevice() override { Close(); }

  bool Open() override {
    if (device_) return true;
    {
      QuietOpen quiet;
      device_ = alcOpenDevice(nullptr);
    }
    if (!device_) return false;
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
      Close();
      return false;
    }
    alGetError();
    // One at a time: a device short of sources still gives us what it has, where asking for all
    // at once would give nothing.
    if (!NewSource(music_)) {
      Close();
      return false;
    }
    hasMusicSource_ = true;
    while (sourceCount_ < kEffectSources && NewSource(sources_[sourceCount_])) ++sourceCount_;
    if (sourceCount_ == 0) {
      Close();
      return false;
    }
    const ALCchar* spec = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    name_ = std::string("OpenAL (") + (spec ? spec : "default") + ")";
    buffers_.reserve(32);
    lastUpdate_ = Clock::now();
    return true;
  }

  std::string_view Name() const override { return name_; }

  void Preload(const Clip& clip) override {
    if (Current()) BufferFor(clip);
  }

  void Play(const Clip& clip, float gain) override {
    if (!Current() || paused_) return;
    const int buffer = BufferIndexFor(clip);
    if (buffer < 0) return;
    gain = std::clamp(gain, 0.0f, 1.0f);
    // A free source if there is one, otherwise the one that started longest ago: its sound is
    // the most likely to be fading out already. Once a clip has its most copies sounding, the
    // oldest of them is taken instead, so a crowd of one sound never cuts off another.
    int pick = -1, oldestAny = -1, oldestCopy = -1, copies = 0;
    for (int i = 0; i < sourceCount_; ++i) {
      if (!Sounding(i)) {
        if (pick < 0) pick = i;
        continue;
      }
      if (oldestAny < 0 || startedAt_[i] < startedAt_[oldestAny]) oldestAny = i;
      if (sourceBuffer_[i] != buffer) continue;
      ++copies;
      if (oldestCopy < 0 || startedAt_[i] < startedAt_[oldestCopy]) oldestCopy = i;
    }
    if (copies >= kMostCopies) pick = oldestCopy;
    else if (pick < 0) pick = oldestAny;
    const ALuint source = sources_[pick];
    alSourceStop(source);
    sourceBuffer_[pick] = -1;
    const float scale = StackCopies(buffer, gain);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers_[buffer].id));
    alSourcef(source, AL_GAIN, gain * scale);
    alSourcePlay(source);
    sourceBuffer_[pick] = buffer;
    sourceGain_[pick] = gain * scale;
    startedAt_[pick] = ++serial_;
  }

  void StartMusic(const Clip& clip, float gain) override {
    if (!Current()) return;
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return;
    musicGain_ = std::clamp(gain, 0.0f, 1.0f);
    lastUpdate_ = Clock::now();
    if (musicOn_ && buffer == musicBuffer_) {  // still fading out: turn back up from here
      musicDirection_ = 1;
      ApplyMusicGain();
      return;
    }
    alSourceStop(music_);
    alSourcei(music_, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(music_, AL_LOOPING, AL_TRUE);
    musicBuffer_ = buffer;
    musicOn_ = true;
    musicLevel_ = 0.0;
    musicDirection_ = 1;
    ApplyMusicGain();
    if (paused_)
      musicResume_ = true;
    else
      alSourcePlay(music_);
  }

  void StopMusic() override {
    if (!Current() || !musicOn_) return;
    if (paused_) {  // silent anyway: no fade to wait for
      StopMusicNow();
      return;
    }
    musicDirection_ = -1;
    lastUpdate_ = Clock::now();
  }

  void SetMusicGain(float gain) override {
    musicGain_ = std::clamp(gain, 0.0f, 1.0f);
    if (Current()) ApplyMusicGain();
  }

  void Pause(bool paused) override {
    if (!Current() || paused == paused_) return;
    paused_ = paused;
    if (paused) {
      for (int i = 0; i < sourceCount_; ++i) resume_[i] = PauseIfPlaying(sources_[i]);
      musicResume_ = musicOn_ && PauseIfPlaying(music_);
      return;
    }
    for (int i = 0; i < sourceCount_; ++i) {
      if (resume_[i]) alSourcePlay(sources_[i]);
      resume_[i] = false;
    }
    if (musicResume_ && musicOn_) alSourcePlay(music_);
    musicResume_ = false;
    lastUpdate_ = Clock::now();
  }

  void Update() override {
    const Clock::time_point now = Clock::now();
    const double dt = std::clamp(std::chrono::duration<double>(now - lastUpdate_).count(), 0.0, 0.1);
    lastUpdate_ = now;
    if (!Current() || paused_ || !musicOn_ || musicDirection_ == 0) return;
    musicLevel_ += musicDirection_ * dt / kMusicFadeSeconds;
    if (musicLevel_ >= 1.0) {
      musicLevel_ = 1.0;
      musicDirection_ = 0;
    } else if (musicLevel_ <= 0.0) {
      StopMusicNow();
      return;
    }
    ApplyMusicGain();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kEffectSources = 12;
  static constexpr double kMusicFadeSeconds = 0.6;
  static std::array<int, kEffectSources> MakeNoBuffers() {
    std::array<int, kEffectSources> none{};
    none.fill(-1);
    return none;
  }

  struct Buffer {
    const std::int16_t* data;
    std::size_t size;
    ALuint id;
    LoudnessEnvelope envelope;
  };

  // Another device (a test's) may have made its own context current in between.
  bool Current() {
    if (!context_) return false;
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    return true;
  }

  static bool NewSource(ALuint& id) {
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return false;
    // Effects are not placed in space: every source sits on the listener.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    return true;
  }

  static bool PauseIfPlaying(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) return false;
    alSourcePause(source);
    return true;
  }

  // Buffers are keyed on the clip's sample storage, which the cached clips never move.
  int BufferIndexFor(const Clip& clip) {
    if (clip.samples.empty() || clip.sampleRate <= 0) return -1;
    for (size_t i = 0; i < buffers_.size(); ++i)
      if (buffers_[i].data == clip.samples.data() && buffers_[i].size == clip.samples.size()) return static_cast<int>(i);
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return -1;
    alBufferData(id, AL_FORMAT_MONO16, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)),
                 clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return -1;
    }
    buffers_.push_back({clip.samples.data(), clip.samples.size(), id, LoudnessEnvelope(clip)});
    return static_cast<int>(buffers_.size()) - 1;
  }
  ALuint BufferFor(const Clip& clip) {
    const int index = BufferIndexFor(clip);
    return index < 0 ? 0 : buffers_[static_cast<size_t>(index)].id;
  }

  bool Sounding(int source) const {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[source], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  // Turns the copies of `buffer` still sounding down by the factor that keeps them and a new copy
  // at `gain` from piling up (engine/audio/Stacking.h), and returns it for the new copy.
  float StackCopies(int buffer, float gain) {
    std::array<SoundingCopy, kEffectSources> copies{};
    std::array<int, kEffectSources> which{};
    int count = 0;
    for (int i = 0; i < sourceCount_; ++i) {
      if (sourceBuffer_[i] != buffer || !Sounding(i)) continue;
      ALint offset = 0;
      alGetSourcei(sources_[i], AL_SAMPLE_OFFSET, &offset);
      copies[count] = {static_cast<long>(offset), sourceGain_[i]};
      which[count++] = i;
    }
    const float scale = StackingScale(buffers_[static_cast<size_t>(buffer)].envelope,
                                      std::span<const SoundingCopy>(copies.data(), static_cast<size_t>(count)), gain);
    if (scale < 1.0f) {
      for (int k = 0; k < count; ++k) {
        sourceGain_[which[k]] *= scale;
        alSourcef(sources_[which[k]], AL_GAIN, sourceGain_[which[k]]);
      }
    }
    return scale;
  }

  void ApplyMusicGain() {
    // Squared so the fade sounds even to the ear rather than lurching at the start.
    alSourcef(music_, AL_GAIN, static_cast<float>(musicGain_ * musicLevel_ * musicLevel_));
  }

  void StopMusicNow() {
    alSourceStop(music_);
    musicOn_ = false;
    musicResume_ = false;
    musicDirection_ = 0;
    musicLevel_ = 0.0;
  }

  void Close() {
    if (context_) {
      alcMakeContextCurrent(context_);
      for (int i = 0; i < sourceCount_; ++i) alSourceStop(sources_[i]);
      if (sourceCount_ > 0) alDeleteSources(sourceCount_, sources_.data());
      if (hasMusicSource_) {
        alSourceStop(music_);
        alDeleteSources(1, &music_);
      }
      for (const Buffer& b : buffers_) alDeleteBuffers(1, &b.id);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
    sourceCount_ = 0;
    hasMusicSource_ = false;
    buffers_.clear();
    sourceBuffer_ = MakeNoBuffers();
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::array<ALuint, kEffectSources> sources_{};
  std::array<std::uint64_t, kEffectSources> startedAt_{};
  // What each effect source was last given: its buffer's index in buffers_ (-1 for none) and gain.
  std::array<int, kEffectSources> sourceBuffer_ = MakeNoBuffers();
  std::array<float, kEffectSources> sourceGain_{};
  std::array<bool, kEffectSources> resume_{};
  int sourceCount_ = 0;
  std::uint64_t serial_ = 0;
  ALuint music_ = 0;
  bool hasMusicSource_ = false;
  ALuint musicBuffer_ = 0;
  bool musicOn_ = false;  // playing, paused or fading out
  bool musicResume_ = false;
  float musicGain_ = 1.0f;
  double musicLevel_ = 0.0;
  int musicDirection_ = 0;
  bool paused_ = false;
  Clock::time_point lastUpdate_{};
  std::vector<Buffer> buffers_;
  std::string name_ = "OpenAL";
};

}  // namespace

std::unique_ptr<AudioDevice> MakeOpenALDevice() { return std::make_unique<OpenALDevice>(); }

}  // namespace engine
