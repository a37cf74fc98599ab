// The sound service: picks the device, keeps the mix levels, follows the music and pause
// settings, and records what was played so game tests can check their sounds.
#include <algorithm>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace engine {
namespace {
std::unique_ptr<AudioDevice> SilentDevice() {
  std::unique_ptr<AudioDevice> device = MakeNullDevice();
  device->Open();  // always succeeds
  return device;
}
}  // namespace

AudioService& AudioService::Instance() {
  static AudioService service;
  return service;
}

AudioService::AudioService() { played_.reserve(2 * kPlayedKeep); }

float AudioService::BaseGain(Sound s) {
  // Balanced by ear against each other: the hiss and crackle sit under the action, the boom on top.
  switch (s) {
    case Sound::LavaHiss: return 0.5f;
    case Sound::StoneHit: return 0.8f;
    case Sound::Crack: return 0.85f;
    case Sound::Fire: return 0.6f;
    case Sound::Coin: return 0.7f;
    case Sound::Explosion: return 1.0f;
    case Sound::Button: return 0.6f;
    case Sound::Trap: return 0.75f;
    case Sound::Start: return 0.8f;
    case Sound::Warning: return 0.65f;
  }
  return 0.0f;
}

void AudioService::Init(bool wantDevice, Opening opening) {
  Shutdown();
  // Read with the settings panel's rule, so a damaged value is repaired the same way for both.
  musicEnabled_ = Preferences::Instance().GetIntInRange(kMusicKey, 1, 0, 1) == 1;
  if (!wantDevice) {
    // No device to open: the waiting step takes the silent one (which needs no clips) at once.
    Begin(nullptr, Opening::Now, "Audio: output off, running silent");
    return;
  }
  Begin(MakeOpenALDevice(), opening, "Audio: no sound device, running silent");
}

void AudioService::InitWithDevice(std::unique_ptr<AudioDevice> device, Opening opening) {
  Shutdown();
  std::string failure = "Audio: " + std::string(device ? device->Name() : "no device") + " would not open, running silent";
  Begin(std::move(device), opening, std::move(failure));
}

void AudioService::Begin(std::unique_ptr<AudioDevice> device, Opening opening, std::string failure) {
  waiting_ = std::move(device);
  failureLine_ = std::move(failure);
  warmSteps_ = 0;
  if (opening == Opening::AfterFirstFrame) {
    waitUpdates_ = 1;  // the first frame's own Update
    return;
  }
  OpenWaiting();
  // Every buffer is made now so no Play has to make one mid-game.
  while (!Warm()) WarmStep();
}

void AudioService::OpenWaiting() {
  std::unique_ptr<AudioDevice> device = std::move(waiting_);
  if (device && device->Open()) {
    Log::Info("Audio: playing through " + std::string(device->Name()));
    device_ = std::move(device);
  } else {
    Log::Info(failureLine_);
    device_ = SilentDevice();
  }
  if (paused_) device_->Pause(true);
  if (!device_->NeedsClips()) warmSteps_ = kSoundCount + 1;
  RefreshMusic();
}

void AudioService::WarmStep() {
  if (warmSteps_ < kSoundCount) {
    device_->Preload(GetClip(static_cast<Sound>(warmSteps_)));
  } else {
    if (MakeMusicStep()) return;  // a bar more next frame
    device_->Preload(MusicClip());
  }
  ++warmSteps_;
  if (Warm()) RefreshMusic();
}

void AudioService::Shutdown() {
  if (device_ && musicStarted_) device_->StopMusic();
  device_.reset();
  waiting_.reset();
  waitUpdates_ = 0;
  warmSteps_ = 0;
  musicStarted_ = false;
}

std::string_view AudioService::DeviceName() const { return device_ ? device_->Name() : std::string_view("none"); }

void AudioService::Play(Sound s) {
  const int index = static_cast<int>(s);
  if (index < 0 || index >= kSoundCount) return;
  if (waiting_) OpenWaiting();  // asked for before the device's turn came: it opens now
  const bool audible = device_ && !paused_ && masterVolume_ > 0.0f && !startedThisFrame_[index];
  if (audible) {
    if (device_->NeedsClips()) device_->Play(GetClip(s), BaseGain(s) * masterVolume_);
    startedThisFrame_[index] = true;
  }
  Record(s, audible);
}

void AudioService::Record(Sound s, bool audible) {
  // Dropping the older half in one go keeps the cost per play constant and never reallocates.
  if (played_.size() >= 2 * kPlayedKeep) played_.erase(played_.begin(), played_.begin() + kPlayedKeep);
  played_.push_back({s, audible});
}

void AudioService::SetMusicEnabled(bool on) {
  musicEnabled_ = on;
  Preferences::Instance().SetInt(kMusicKey, on ? 1 : 0);
  RefreshMusic();
}

void AudioService::SetMasterVolume(float v) {
  masterVolume_ = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN lands on 0 too
  if (device_) device_->SetMusicGain(kMusicGain * masterVolume_);
}

void AudioService::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (device_) device_->Pause(paused);
  RefreshMusic();
}

void AudioService::Update() {
  startedThisFrame_.fill(false);
  if (waiting_) {
    if (waitUpdates_ > 0) --waitUpdates_;
    else OpenWaiting();
  } else if (device_ && !Warm()) {
    WarmStep();
  }
  if (device_) device_->Update();
}

void AudioService::RefreshMusic() {
  if (!device_) {
    musicStarted_ = false;
    return;
  }
  if (!Warm()) return;  // the music starts with its clip made, the last step of the warm-up
  // Pausing holds the music where it is (the device pauses it); only turning it off stops it.
  if (musicEnabled_ && !paused_ && !musicStarted_) {
    if (device_->NeedsClips()) device_->StartMusic(MusicClip(), kMusicGain * masterVolume_);
    musicStarted_ = true;
  } else if (!musicEnabled_ && musicStarted_) {
    device_->StopMusic();
    musicStarted_ = false;
  }
}

void AudioService::Reset() {
  Shutdown();
  played_.clear();
  startedThisFrame_.fill(false);
  musicEnabled_ = true;
  paused_ = false;
  masterVolume_ = 1.0f;
}

}  // namespace engine
