// A short scripted sequence (the eruption on the island, a level's closing beat): tracks that
// at given times switch objects on or off, start or stop particle systems and shake the camera,
// and at the end a signal sent to a named operation (Signals.h) with a target object.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class ParticleSystem;
class Camera;

struct TimelineTrack {
  enum class Kind { Activate, Deactivate, PlayParticles, StopParticles, CameraShake };

  Kind kind = Kind::Activate;
  float time = 0.0f;              // seconds from the start of the timeline
  Ref<SceneObject> target;        // Activate, Deactivate
  Ref<ParticleSystem> particles;  // PlayParticles, StopParticles
  Ref<Camera> camera;             // CameraShake; none shakes the main camera
  float amplitude = 0.3f;         // CameraShake, world units
  float shakeDuration = 0.5f;     // CameraShake, seconds
};

class TimelinePlayer : public Component {
 public:
  ~TimelinePlayer() override;

  float duration = 1.0f;  // seconds; the signal is sent when the time reaches it
  bool playOnAwake = true;
  std::vector<TimelineTrack> tracks;  // any order; due tracks fire in time order
  Ref<SceneObject> signalTarget;      // none: this timeline's own object
  std::string signalName;             // empty: no signal

  // Starts from time 0 and fires the tracks at time 0 at once (no effect while playing).
  void Play();
  // Stops where it is; no signal is sent.
  void Stop();
  bool IsPlaying() const { return playing_; }
  float CurrentTime() const { return time_; }
  // Moves the timeline on by `dt` seconds (OnFrame does this with the frame's scaled delta):
  // fires every track that has come due, in time order, then at the end sends the signal once.
  // Tracks timed after the duration never fire.
  void Advance(float dt);

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  void FireDue();
  void Fire(const TimelineTrack& t);
  void Finish();

  float time_ = 0.0f;
  bool playing_ = false;
  std::vector<std::uint8_t> fired_;  // one per track
  std::vector<int> order_;           // track indices sorted by time
};

}  // namespace engine
