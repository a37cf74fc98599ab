// The game's sound: clips synthesised in code (no sound files), an output device (OpenAL, or a
// silent one when there is no sound card) and the service the game calls to play them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Sound { LavaHiss, StoneHit, Crack, Fire, Coin, Explosion, Button, Trap, Start, Warning };
inline constexpr int kSoundCount = 10;

// "LavaHiss", "StoneHit", ... (for logs and test names).
const char* SoundName(Sound s);

// Mono 16-bit samples.
struct Clip {
  int sampleRate = 0;
  std::vector<std::int16_t> samples;
  float Seconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

// Every clip is made at this rate: plenty for these sounds and half the memory of 44.1 kHz.
inline constexpr int kClipSampleRate = 22050;

// The cached clips, synthesised on first use and kept for the life of the program, so their
// addresses are stable (the OpenAL device keys its buffers on them).
const Clip& GetClip(Sound s);
// A calm loop of a few bars; its last sample runs straight into its first, so it repeats without
// a seam. It does not start from silence: the device fades music in and out instead.
const Clip& MusicClip();

// Makes the next part of the music (its wave table, then one of its bars; the last makes the
// clip), for a caller spreading the work over frames: false once the music is made, then at once.
// MusicClip makes whatever is still missing. The samples are the same either way.
bool MakeMusicStep();

// Fresh syntheses (uncached). The same input always gives the same samples.
Clip SynthesizeClip(Sound s);
Clip SynthesizeMusic();

// Where clips are heard. All calls come from the main thread.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // False when no output can be had; the device must then not be used.
  virtual bool Open() = 0;
  virtual std::string_view Name() const = 0;
  // False for a device that makes no sound: no clip is synthesised for it.
  virtual bool NeedsClips() const { return true; }
  // Makes `clip` ready so its first Play does no work beyond starting it. The clip must outlive
  // the device.
  virtual void Preload(const Clip& clip) {}
  // One-shot effect; `gain` in [0, 1].
  virtual void Play(const Clip& clip, float gain) = 0;
  // Loops `clip` as music, fading in; replaces any music already playing.
  virtual void StartMusic(const Clip& clip, float gain) = 0;
  // Fades the music out and stops it.
  virtual void StopMusic() = 0;
  virtual void SetMusicGain(float gain) = 0;
  // Paused: everything holds where it is and is silent; unpausing resumes it.
  virtual void Pause(bool paused) = 0;
  // Once a frame: advances music fades.
  virtual void Update() = 0;
};

// OpenAL output: a fixed pool of effect sources (the oldest is reused when all are busy), one
// looping source for music, one buffer per clip. Copies of one clip sounding together are turned
// down so they do not pile up (engine/audio/Stacking.h). Open() fails quietly without a sound card.
std::unique_ptr<AudioDevice> MakeOpenALDevice();
// Accepts everything and makes no sound.
std::unique_ptr<AudioDevice> MakeNullDevice();

class AudioService {
 public:
  struct PlayEvent {
    Sound sound;
    // False when the request made no sound: paused, no device, master volume 0, or the same
    // sound already started this frame (stacked copies would only be louder, not richer).
    bool audible = true;
  };

  static AudioService& Instance();

  // When the device opens and its clips are made. `Now`: in Init. `AfterFirstFrame`: Init only
  // takes the device; the Update after the first opens it, and each Update after that makes one
  // clip, then the music a bar a frame (which then starts). The first frame waits on none of it. A sound asked
  // for before then opens the device and makes its own clip at once, so it is never late.
  enum class Opening { Now, AfterFirstFrame };

  // Opens OpenAL when `wantDevice`, otherwise or when that fails the silent device; logs one
  // info line saying which (when it opens). Calling it again starts over with the current
  // settings. Without `wantDevice` the silent device is taken at once, whatever `opening`.
  void Init(bool wantDevice, Opening opening = Opening::Now);
  // Same with a given device (tests, other back ends); falls back to silence if it won't open.
  void InitWithDevice(std::unique_ptr<AudioDevice> device, Opening opening = Opening::Now);
  void Shutdown();
  bool Initialized() const { return device_ != nullptr || waiting_ != nullptr; }
  // True once the device is open and every clip and the music is made.
  bool Warm() const { return device_ != nullptr && warmSteps_ > kSoundCount; }
  // "none" before Init and while the device waits to be opened.
  std::string_view DeviceName() const;

  // Starts the sound's clip at its own mix level times the master volume, and records it.
  void Play(Sound s);

  // Music plays only while enabled and not paused. The switch is owned here and saved as int
  // kMusicKey (1 on, 0 off; missing means on): Init reads it, SetMusicEnabled (the settings
  // panel's toggle) saves it.
  static constexpr const char* kMusicKey = "MusicEnable";
  void SetMusicEnabled(bool on);
  bool MusicEnabled() const { return musicEnabled_; }
  bool MusicPlaying() const { return musicStarted_ && !paused_; }

  // Clamped to [0, 1]; scales effects and music.
  void SetMasterVolume(float v);
  float MasterVolume() const { return masterVolume_; }

  // Window unfocused or page hidden: everything falls silent and resumes on unpause.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // Once a frame.
  void Update();

  // The most recent play requests, oldest first. Bounded (at least the last kPlayedKeep are
  // kept) so a long session does not grow it; recording never allocates once warm.
  static constexpr std::size_t kPlayedKeep = 128;
  const std::vector<PlayEvent>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  // Back to a fresh service: no device, music enabled, full volume, not paused, nothing played.
  void Reset();

  // Mix level of each sound before the master volume.
  static float BaseGain(Sound s);
  static constexpr float kMusicGain = 0.45f;

 private:
  AudioService();
  void Begin(std::unique_ptr<AudioDevice> device, Opening opening, std::string failure);
  void OpenWaiting();
  void WarmStep();
  void RefreshMusic();
  void Record(Sound s, bool audible);

  std::unique_ptr<AudioDevice> device_;
  // A device not opened yet (Opening::AfterFirstFrame), the Updates it still waits, and the
  // line logged if it will not open.
  std::unique_ptr<AudioDevice> waiting_;
  int waitUpdates_ = 0;
  std::string failureLine_;
  // Clips made for the device so far: the effects in order, then the music.
  int warmSteps_ = 0;
  std::vector<PlayEvent> played_;
  std::array<bool, kSoundCount> startedThisFrame_{};
  bool musicEnabled_ = true;
  bool musicStarted_ = false;
  bool paused_ = false;
  float masterVolume_ = 1.0f;
};

}  // namespace engine
