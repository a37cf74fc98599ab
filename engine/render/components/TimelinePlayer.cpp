// Timeline playback: due tracks, the end signal, registration of tracks for data files.
#include "engine/render/components/TimelinePlayer.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/Signals.h"

namespace engine {

TimelinePlayer::~TimelinePlayer() = default;

void TimelinePlayer::Play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0.0f;
  // Flags are indexed by position in tracks, not by firing order, so sorting again never mixes
  // them up.
  fired_.assign(tracks.size(), 0);
  order_.resize(tracks.size());
  std::iota(order_.begin(), order_.end(), 0);
  // Sorts indices and leaves tracks as authored. Being stable, it fires tracks with equal times in
  // list order: times 2, 0, 2 give the order 1, 0, 2.
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    return tracks[static_cast<size_t>(a)].time < tracks[static_cast<size_t>(b)].time;
  });
  FireDue();
  // A track at time 0 may have stopped the timeline, hence the second look at playing_. With a
  // duration of 0 the whole run, signal included, ends inside Play.
  if (playing_ && time_ >= duration) Finish();
}

void TimelinePlayer::Stop() { playing_ = false; }

void TimelinePlayer::Advance(float dt) {
  if (!playing_) return;
  // Time never runs backwards: a zero or negative step leaves it where it is, though tracks
  // already due still fire.
  if (dt > 0.0f) time_ += dt;
  FireDue();
  if (playing_ && time_ >= duration) Finish();
}

void TimelinePlayer::FireDue() {
  if (order_.size() != tracks.size()) {
    // Tracks were edited while playing: keep what has fired, order the rest again.
    fired_.resize(tracks.size(), 0);
    order_.resize(tracks.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      return tracks[static_cast<size_t>(a)].time < tracks[static_cast<size_t>(b)].time;
    });
  }
  // Caps a step that overshoots the end. With a duration of 1, a step from 0.9 to 1.4 fires a
  // track at 1.0 but not one at 1.2.
  const float until = std::min(time_, duration);
  for (int idx : order_) {
    const size_t i = static_cast<size_t>(idx);
    // Each call walks from the front again, so tracks already fired are passed over here. The
    // bounds test covers a list that shrinks while the loop runs.
    if (i >= tracks.size() || fired_[i]) continue;
    if (tracks[i].time > until) break;  // sorted: nothing later is due
    fired_[i] = 1;                      // marked first: a track that throws does not fire again
    Fire(tracks[i]);
    // Other due tracks stay unfired, and the callers test playing_ again, so no end signal follows
    // either.
    if (!playing_) return;  // a track stopped this timeline
  }
}

void TimelinePlayer::Fire(const TimelineTrack& t) {
  switch (t.kind) {
    case TimelineTrack::Kind::Activate:
    case TimelineTrack::Kind::Deactivate:
      if (SceneObject* o = t.target.Get())
        o->SetActive(t.kind == TimelineTrack::Kind::Activate);
      else
        Log::Warn("timeline on '" + GameObject().Name() + "': a track at " + std::to_string(t.time) + " s has no object");
      break;
    case TimelineTrack::Kind::PlayParticles:
    case TimelineTrack::Kind::StopParticles:
      if (ParticleSystem* p = t.particles.Get()) {
        if (t.kind == TimelineTrack::Kind::PlayParticles)
          p->Play();
        else
          p->Stop();
      } else {
        Log::Warn("timeline on '" + GameObject().Name() + "': a track at " + std::to_string(t.time) +
                  " s has no particle system");
      }
      break;
    case TimelineTrack::Kind::CameraShake: {
      Camera* c = t.camera.Get();
      // Also reached when the named camera no longer exists. With no main camera either, the shake
      // is dropped without a warning.
      if (!c) c = Camera::Main();
      if (c) c->Shake(t.amplitude, t.shakeDuration);  // the camera honours reduced motion
      break;
    }
  }
}

void TimelinePlayer::Finish() {
  // Drops the overshoot, so CurrentTime reads exactly the duration after a complete run.
  time_ = duration;
  playing_ = false;  // first, so the signal is sent once even if its operation throws or replays us
  if (signalName.empty()) return;
  SceneObject* target = signalTarget.Get();
  if (!target) {
    // Get gives null both for a target never set and for one destroyed since; Unchecked tells them
    // apart. Only the unset one falls back to this object, so a signal meant for something gone is
    // not sent to the wrong place.
    if (signalTarget.Unchecked()) {
      Log::Warn("timeline on '" + GameObject().Name() + "': the target of signal '" + signalName + "' is gone");
      return;
    }
    target = &GameObject();
  }
  Signals::Send(signalName, *target);
}

void TimelinePlayer::OnStart() {
  if (playOnAwake) Play();
}

void TimelinePlayer::OnEnable() {
  // The first enable waits for OnStart, so fields set right after AddComponent still count.
  if (Started() && playOnAwake) Play();
}

void TimelinePlayer::OnFrame() { Advance(Time::DeltaTime()); }

}  // namespace engine

EMBER_REGISTER(TimelinePlayer) {
  using engine::TimelinePlayer;
  using engine::TimelineTrack;
  // The numbers must match the declaration order of Kind.
  engine::reflect::RegisterEnum<TimelineTrack::Kind>(
      "TimelineTrackKind", "engine::TimelineTrack::Kind",
      {{"Activate", 0}, {"Deactivate", 1}, {"PlayParticles", 2}, {"StopParticles", 3}, {"CameraShake", 4}});
  engine::reflect::Register<TimelineTrack, TimelineTrack>("TimelineTrack", "engine::TimelineTrack")
      .Field("kind", &TimelineTrack::kind)
      .Field("time", &TimelineTrack::time)
      .Field("target", &TimelineTrack::target)
      .Field("particles", &TimelineTrack::particles)
      .Field("camera", &TimelineTrack::camera)
      .Field("amplitude", &TimelineTrack::amplitude)
      .Field("shakeDuration", &TimelineTrack::shakeDuration);
  engine::reflect::Register<TimelinePlayer, engine::Component>("TimelinePlayer", "engine::TimelinePlayer")
      .Field("duration", &TimelinePlayer::duration)
      .Field("playOnAwake", &TimelinePlayer::playOnAwake)
      .Field("tracks", &TimelinePlayer::tracks)
      .Field("signalTarget", &TimelinePlayer::signalTarget)
      .Field("signalName", &TimelinePlayer::signalName);
}
