// Timelines: objects switched at their times, particle tracks, camera shake under the motion
// setting, the end signal sent exactly once, and stopping.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/Signals.h"
#include "engine/render/components/TimelinePlayer.h"
#include "render_helpers.h"

using namespace engine;
using rendertest::RenderTest;

namespace {
// Fixture that records the target of each "Test.End" signal, so a test can check both how often
// the signal was sent and which object received it. The handler exists only between SetUp and
// TearDown.
class TimelineTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    signals.clear();
    // The handler captures this fixture, so it has to be unregistered before the fixture goes
    // away, or a later send would call into a destroyed object.
    Signals::Register("Test.End", [this](SceneObject& target) { signals.push_back(&target); });
  }
  void TearDown() override {
    Signals::Unregister("Test.End");
    RenderTest::TearDown();
  }
  TimelinePlayer* Make(float duration) {
    auto* t = world.CreateObject("Timeline")->AddComponent<TimelinePlayer>();
    // Automatic start is off so that a test can finish setting tracks and signals before it calls
    // Play.
    t->playOnAwake = false;
    t->duration = duration;
    return t;
  }
  // Fills in only what the kinds share; the test adds the target, particle system or shake values
  // its kind needs.
  static TimelineTrack Track(TimelineTrack::Kind kind, float time) {
    TimelineTrack tr;
    tr.kind = kind;
    tr.time = time;
    return tr;
  }
  std::vector<SceneObject*> signals;
};
}  // namespace

TEST_F(TimelineTest, ObjectsSwitchAtTheirTimesInTimeOrder) {
  SceneObject* lava = world.CreateObject("Lava");
  SceneObject* smoke = world.CreateObject("Smoke");
  lava->SetActive(false);
  TimelinePlayer* t = Make(2.0f);
  // Listed out of order on purpose.
  TimelineTrack on = Track(TimelineTrack::Kind::Activate, 0.5f);
  on.target = lava;
  TimelineTrack off = Track(TimelineTrack::Kind::Deactivate, 1.0f);
  off.target = smoke;
  TimelineTrack atStart = Track(TimelineTrack::Kind::Deactivate, 0.0f);
  atStart.target = lava;  // already off; must not matter
  t->tracks = {off, on, atStart};
  t->Play();
  EXPECT_TRUE(t->IsPlaying());
  // Frames are 1/60 s long. The counts stop clearly before or after a track's time, so rounding in
  // the summed time cannot decide the result.
  Frames(25);  // 0.42 s
  EXPECT_FALSE(lava->ActiveSelf());
  Frames(10);  // 0.58 s
  EXPECT_TRUE(lava->ActiveSelf());
  EXPECT_TRUE(smoke->ActiveSelf());
  Frames(30);  // 1.08 s
  EXPECT_FALSE(smoke->ActiveSelf());
  // A jump over several tracks fires them all, earliest first.
  SceneObject* a = world.CreateObject("A");
  TimelinePlayer* jump = Make(3.0f);
  TimelineTrack t1 = Track(TimelineTrack::Kind::Deactivate, 1.0f), t2 = Track(TimelineTrack::Kind::Activate, 2.0f);
  t1.target = t2.target = a;
  jump->tracks = {t2, t1};
  jump->Play();
  // Both tracks fall due in this single step. Fired in list order, the object would be switched on
  // and then off, and the final check would fail.
  jump->Advance(2.5f);
  EXPECT_TRUE(a->ActiveSelf());  // off at 1, on again at 2
}

TEST_F(TimelineTest, ParticleTracksStartAndStopSystems) {
  auto* ps = world.CreateObject("Eruption")->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // At 100 particles per second, the 0.1 s between the start and the second check should emit
  // about ten.
  ps->rateOverTime = 100.0f;
  TimelinePlayer* t = Make(1.0f);
  TimelineTrack play = Track(TimelineTrack::Kind::PlayParticles, 0.2f);
  play.particles = ps;
  TimelineTrack stop = Track(TimelineTrack::Kind::StopParticles, 0.6f);
  stop.particles = ps;
  t->tracks = {play, stop};
  t->Play();
  Frames(6);  // 0.1 s
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 0);
  Frames(12);  // 0.3 s
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_GT(ps->ParticleCount(), 0);
  Frames(24);  // 0.7 s
  // Emission is what the stop track must end; particles already alive are not checked.
  EXPECT_FALSE(ps->IsEmitting());
}

TEST_F(TimelineTest, SignalIsSentOnceAtTheEndWithTheTarget) {
  SceneObject* scene = world.CreateObject("GlobalScene");
  TimelinePlayer* t = Make(0.5f);
  t->signalName = "Test.End";
  t->signalTarget = scene;
  t->Play();
  // This is one frame short of the 0.5 s duration. The 60 frames after the next one would reveal a
  // signal sent repeatedly.
  Frames(29);  // 0.483 s
  EXPECT_TRUE(signals.empty());
  Frames(1);
  Frames(60);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0], scene);
  EXPECT_FALSE(t->IsPlaying());
  // Ninety frames make 1.5 s, yet the time must stay at the duration and not run on.
  EXPECT_FLOAT_EQ(t->CurrentTime(), 0.5f);
  // Played again, it ends again.
  t->Play();
  // Thirty-one frames are 0.517 s, enough for one full replay from zero.
  Frames(31);
  EXPECT_EQ(signals.size(), 2u);
}

TEST_F(TimelineTest, SignalGoesToTheTimelinesObjectWithoutATargetAndNotAtAllWhenStopped) {
  TimelinePlayer* t = Make(0.2f);
  t->signalName = "Test.End";
  t->Play();
  Frames(20);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0], &t->GameObject());

  TimelinePlayer* stopped = Make(0.2f);
  stopped->signalName = "Test.End";
  stopped->Play();
  // Three frames are 0.05 s, so Stop comes before the end at 0.2 s. The count stays at the one
  // signal from the first timeline, as stopping must not count as ending.
  Frames(3);
  stopped->Stop();
  Frames(30);
  EXPECT_EQ(signals.size(), 1u);

  // A target that has been destroyed: warned about, never called with a dangling object.
  SceneObject* gone = world.CreateObject("Gone");
  TimelinePlayer* late = Make(0.2f);
  late->signalName = "Test.End";
  late->signalTarget = gone;
  late->Play();
  // The target disappears after Play, so its existence has to be checked when the signal is sent,
  // not when the timeline starts.
  world.DestroyImmediate(gone);
  CaptureSink sink;
  Frames(20);
  // The timeline's own object stands in only when no target was set, not when the target has been
  // destroyed.
  EXPECT_EQ(signals.size(), 1u);
  EXPECT_EQ(sink.Count("is gone"), 1);
}

TEST_F(TimelineTest, UnknownSignalIsWarnedAbout) {
  TimelinePlayer* t = Make(0.1f);
  // Nothing is registered under this name. Ten frames run past the end at 0.1 s, and the warning
  // must still appear once.
  t->signalName = "Nobody.Listens";
  CaptureSink sink;
  t->Play();
  Frames(10);
  EXPECT_EQ(sink.Count("Nobody.Listens"), 1);
}

TEST_F(TimelineTest, CameraShakeTrackRespectsReducedMotion) {
  Camera* cam = MakeCamera({0, 5, -5}, {0, -1, 1});
  // The normal setting runs first and proves that the track does shake the camera, so the still
  // camera in the second pass comes from the setting.
  for (const bool reduced : {false, true}) {
    Camera::reducedMotion = reduced;
    // Ends the 0.5 s shake left over from the first pass. That pass's timeline is still playing,
    // but its shake track has already fired.
    cam->StopShake();
    TimelinePlayer* t = Make(1.0f);
    TimelineTrack shake = Track(TimelineTrack::Kind::CameraShake, 0.1f);
    shake.amplitude = 0.4f;
    shake.shakeDuration = 0.5f;
    t->tracks = {shake};  // no camera named: the main camera
    t->Play();
    Frames(3);
    EXPECT_FALSE(cam->IsShaking());
    // Eight frames in total are 0.133 s, just inside the shake that starts at 0.1 s.
    Frames(5);
    EXPECT_EQ(cam->IsShaking(), !reduced);
    EXPECT_EQ(cam->ShakeOffset() == glm::vec3(0.0f), reduced);
  }
}

TEST_F(TimelineTest, PlayOnAwakeStartsOnTheFirstFrame) {
  SceneObject* o = world.CreateObject("Intro");
  auto* t = o->AddComponent<TimelinePlayer>();
  t->duration = 0.25f;
  t->signalName = "Test.End";
  // The component does not start while being added, which leaves time to set its fields before the
  // first frame.
  EXPECT_FALSE(t->IsPlaying());
  Frames(1);
  EXPECT_TRUE(t->IsPlaying());
  Frames(20);
  EXPECT_EQ(signals.size(), 1u);
}
