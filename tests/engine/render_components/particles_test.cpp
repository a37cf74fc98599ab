// Particle systems: bursts and rate, lifetimes, seeded determinism, stop and clear, size and
// colour over life, shapes, gravity, simulation space, capacity, time scale and play on awake.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/components/ParticleSystem.h"
#include "render_helpers.h"

using namespace engine;
using rendertest::RenderTest;

namespace {
// The tests switch on one feature at a time, step the system with world frames or direct Simulate
// calls, and then read the particle count or the live particles. Fixed lifetimes and speeds make
// most results exact; where values are random, the checks use bounds that hold for any draw or
// leave wide room. Emit adds particles without Play, and they age and move all the same. Fields
// are set before the first Play or Emit, because particles take their start values when they are
// born.
class ParticleTest : public RenderTest {
 protected:
  // The time scale is global, so a test that sets it to zero would freeze the ones after it.
  void TearDown() override {
    Time::SetTimeScale(1.0f);
    RenderTest::TearDown();
  }
  // A system that only does what a test turns on: no rate, one second lifetimes, not playing.
  ParticleSystem* Make(const char* name = "Sparks") {
    SceneObject* o = world.CreateObject(name);
    auto* ps = o->AddComponent<ParticleSystem>();
    // Off, so that the world's first frame does not start a system which a test only feeds through
    // Emit.
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    ps->startLifetimeMin = ps->startLifetimeMax = 1.0f;
    ps->startSpeedMin = ps->startSpeedMax = 1.0f;
    return ps;
  }
};
}  // namespace

TEST_F(ParticleTest, BurstsFireAtTheirTimesOncePerCycle) {
  ParticleSystem* ps = Make();
  // Nobody dies during the test, so the count is the total emitted so far.
  ps->startLifetimeMin = ps->startLifetimeMax = 100.0f;
  ps->duration = 1.0f;
  ps->looping = true;
  ps->bursts = {{0.0f, 5}, {0.5f, 3}};
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 5);  // the burst at 0 fires on the first step
  Frames(29);                         // 0.5 s
  EXPECT_EQ(ps->ParticleCount(), 8);
  Frames(29);
  // 59 frames in, both bursts have fired and neither repeats within the cycle.
  EXPECT_EQ(ps->ParticleCount(), 8);
  Frames(2);  // into the second cycle
  // 61 frames are just past 1 s: the burst at 0 fires again, 8 + 5 = 13.
  EXPECT_EQ(ps->ParticleCount(), 13);
  // One long frame over the rest of the cycle and the start of the next: nothing is skipped.
  ps->Simulate(1.0f);
  // The step runs from about 1.02 s to 2.02 s and crosses the burst at 1.5 s and the one at 2.0 s:
  // 13 + 3 + 5 = 21.
  EXPECT_EQ(ps->ParticleCount(), 21);
}

TEST_F(ParticleTest, RateEmitsEvenlyAndAOneShotEndsAfterItsDuration) {
  ParticleSystem* ps = Make();
  ps->startLifetimeMin = ps->startLifetimeMax = 100.0f;
  ps->rateOverTime = 30.0f;
  ps->duration = 2.0f;
  ps->looping = false;
  ps->Play();
  Frames(60);
  // One second at 30 per second; the slack of one covers rounding in the summed frame times.
  EXPECT_NEAR(ps->ParticleCount(), 30, 1);
  Frames(90);
  // 150 frames are 2.5 s, but emission ends at 2 s, so 60 particles and not 75.
  EXPECT_NEAR(ps->ParticleCount(), 60, 1);  // no more after two seconds
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_TRUE(ps->IsPlaying());  // still has live particles
  ps->Clear();
  // With emission over and no particles left, one more step ends the playing state.
  Frames(1);
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->startLifetimeMin = 0.25f;
  ps->startLifetimeMax = 0.75f;
  ps->Emit(200);
  EXPECT_EQ(ps->ParticleCount(), 200);
  Frames(12);  // 0.2 s: nobody is that short-lived
  EXPECT_EQ(ps->ParticleCount(), 200);
  Frames(18);  // 0.5 s: about half are gone
  // Lifetimes spread from 0.25 to 0.75 s, so about 100 of 200 should be left at 0.5 s; the wide
  // limits keep the check free of the seed.
  EXPECT_GT(ps->ParticleCount(), 50);
  EXPECT_LT(ps->ParticleCount(), 150);
  for (const auto& p : ps->Particles()) EXPECT_LT(p.age, p.lifetime);
  Frames(16);  // past 0.75 s
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  auto run = [&](std::uint64_t seed) {
    // Seeded anew in each run, so a run does not depend on how many numbers the one before it
    // drew.
    Random::Seed(seed);
    ParticleSystem* ps = Make();
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->startSpeedMin = 1.0f;
    ps->startSpeedMax = 4.0f;
    ps->startSizeMin = 0.1f;
    ps->startSizeMax = 0.3f;
    ps->startLifetimeMax = 3.0f;
    ps->rateOverTime = 50.0f;
    ps->gravity = {0, -9.8f, 0};
    ps->Play();
    Frames(40);
    // Copied out before the object is destroyed, because the particles live in the system's own
    // storage.
    std::vector<ParticleSystem::Particle> out(ps->Particles().begin(), ps->Particles().end());
    world.DestroyImmediate(&ps->GameObject());
    return out;
  };
  const auto a = run(42), b = run(42), c = run(43);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].size, b[i].size);
  }
  bool differs = a.size() != c.size();
  // A different count is already a difference; positions are compared only when the sizes match,
  // which keeps the index valid for both lists.
  for (size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].position != c[i].position;
  EXPECT_TRUE(differs);
}

TEST_F(ParticleTest, StopEndsEmissionButLetsParticlesLiveOut) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 60.0f;
  ps->Play();
  Frames(30);
  const int live = ps->ParticleCount();
  EXPECT_GT(live, 0);
  ps->Stop();
  // Stop ends the playing state at once, unlike a one-shot that runs out, which counts as playing
  // until its last particle is gone.
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_FALSE(ps->IsEmitting());
  Frames(10);
  EXPECT_LE(ps->ParticleCount(), live);  // none new
  EXPECT_GT(ps->ParticleCount(), 0);     // the old ones are still flying
  // 70 frames since Stop are longer than the one second lifetime, so even the youngest particle
  // has died.
  Frames(60);
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Play();
  Frames(30);
  EXPECT_GT(ps->ParticleCount(), 0);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  // Clear removes the particles but not the playing state, so emission goes on.
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(ParticleTest, SizeAndColourFollowTheLifetimeCurves) {
  ParticleSystem* ps = Make();
  ps->startLifetimeMin = ps->startLifetimeMax = 1.0f;
  ps->startSizeMin = ps->startSizeMax = 2.0f;
  ps->sizeOverLifetime = Curve{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
  ps->startColor = {1.0f, 0.5f, 0.2f, 1.0f};
  ps->colorOverLifetimeStart = {1, 1, 1, 1};
  ps->colorOverLifetimeEnd = {1, 0, 0, 0};
  ps->Emit(1);
  // The curve is applied at birth too: age 0 gives size 0 before any step has run.
  EXPECT_EQ(ps->Particles()[0].size, 0.0f);
  const float step = 0.05f;
  for (int i = 0; i < 5; ++i) ps->Simulate(step);  // t = 0.25
  // At a quarter of the life the curve is at 0.5, times the start size 2 gives 1. Alpha has gone
  // from 1 to 0.75, and green is 0.5 * 0.75 = 0.375.
  EXPECT_NEAR(ps->Particles()[0].size, 1.0f, 1e-4f);
  EXPECT_NEAR(ps->Particles()[0].color.a, 0.75f, 1e-4f);
  EXPECT_NEAR(ps->Particles()[0].color.g, 0.375f, 1e-4f);
  for (int i = 0; i < 10; ++i) ps->Simulate(step);  // t = 0.75
  // At 0.75 the curve is half way from 1 down to 0.5: 0.75 * 2 = 1.5.
  EXPECT_NEAR(ps->Particles()[0].size, 1.5f, 1e-4f);
  EXPECT_NEAR(ps->Particles()[0].color.r, 1.0f, 1e-4f);
  EXPECT_NEAR(ps->Particles()[0].color.a, 0.25f, 1e-4f);
}

TEST_F(ParticleTest, ShapesPlaceAndAimTheirParticles) {
  ParticleSystem* ps = Make();
  ps->startSpeedMin = ps->startSpeedMax = 2.0f;
  ps->shape = ParticleSystem::Shape::Sphere;
  ps->shapeRadius = 0.5f;
  ps->Emit(300);
  for (const auto& p : ps->Particles()) {
    EXPECT_LE(glm::length(p.position), 0.5f + 1e-5f);
    EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    // At the very centre there is no outward direction to compare with.
    if (glm::length(p.position) > 1e-3f) {
      EXPECT_GT(glm::dot(p.position, p.velocity), 0.0f);  // outwards
    }
  }
  ps->Clear();
  ps->shape = ParticleSystem::Shape::Cone;
  ps->shapeRadius = 1.0f;
  ps->shapeAngle = 30.0f;
  ps->Emit(300);
  const float cosMax = std::cos(glm::radians(30.0f)) - 1e-4f;
  for (const auto& p : ps->Particles()) {
    EXPECT_NEAR(p.position.z, 0.0f, 1e-6f);
    EXPECT_LE(glm::length(glm::vec2(p.position)), 1.0f + 1e-5f);
    // The speed is 2, so z / 2 is the cosine of the angle to the axis; inside 30 degrees it is at
    // least about 0.866.
    EXPECT_GE(p.velocity.z / 2.0f, cosMax);  // inside the cone around +z
  }
  ps->Clear();
  ps->shape = ParticleSystem::Shape::Box;
  ps->shapeBoxSize = {2, 4, 6};
  ps->Emit(300);
  for (const auto& p : ps->Particles()) {
    // shapeBoxSize holds full edge lengths, so a box of 2, 4, 6 reaches 1, 2 and 3 from its
    // centre.
    EXPECT_LE(std::abs(p.position.x), 1.0f);
    EXPECT_LE(std::abs(p.position.y), 2.0f);
    EXPECT_LE(std::abs(p.position.z), 3.0f);
  }
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollow) {
  ParticleSystem* world1 = Make("WorldSparks");
  ParticleSystem* local1 = Make("LocalSparks");
  for (ParticleSystem* ps : {world1, local1}) {
    ps->startSpeedMin = ps->startSpeedMax = 0.0f;
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->shapeRadius = 0.0f;
    ps->GetTransform().SetPosition({5, 0, 0});
  }
  world1->simulationSpace = ParticleSystem::Space::World;
  world1->Emit(1);
  local1->Emit(1);
  // The stored position is in the simulation space: the world one holds the emitter's place, the
  // local one its offset from the emitter, zero here.
  EXPECT_EQ(world1->Particles()[0].position, glm::vec3(5, 0, 0));
  EXPECT_EQ(local1->Particles()[0].position, glm::vec3(0, 0, 0));
  for (ParticleSystem* ps : {world1, local1}) ps->GetTransform().SetPosition({9, 0, 0});
  // Bounds are in world space for both, so after the move from 5 to 9 the world particle is still
  // at 5 and the local one is at 9.
  EXPECT_NEAR(world1->Bounds().Center().x, 5.0f, 1e-4f);
  EXPECT_NEAR(local1->Bounds().Center().x, 9.0f, 1e-4f);
}

TEST_F(ParticleTest, GravityPullsInWorldAxesWhateverTheEmittersTurn) {
  ParticleSystem* ps = Make();
  ps->startSpeedMin = ps->startSpeedMax = 0.0f;
  ps->gravity = {0, -10, 0};
  ps->shapeRadius = 0.0f;  // all from the origin
  ps->GetTransform().SetEulerAngles({90, 0, 0});  // local +z points down, local +y forward
  ps->Emit(1);
  for (int i = 0; i < 10; ++i) ps->Simulate(0.05f);  // 0.5 s
  // Particles are stored in the emitter's turned axes, so the position goes back to world space
  // before the drop is measured.
  const glm::vec3 worldPos = ps->GetTransform().TransformPoint(ps->Particles()[0].position);
  // Semi-implicit Euler: v grows first, then moves, so the drop is 10 * 0.05^2 * (1 + ... + 10).
  EXPECT_NEAR(worldPos.y, -10.0f * 0.0025f * 55.0f, 1e-3f);
  EXPECT_NEAR(worldPos.x, 0.0f, 1e-4f);
  EXPECT_NEAR(worldPos.z, 0.0f, 1e-4f);
}

TEST_F(ParticleTest, CapacityLimitsLiveParticlesAndNeverReallocatesWhenWarm) {
  ParticleSystem* ps = Make();
  ps->maxParticles = 50;
  ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
  // This asks for about 17 particles a frame and 500 alive at once, ten times the capacity.
  ps->rateOverTime = 1000.0f;
  ps->Play();
  Frames(1);
  // Taken after the first frame, with the system only partly filled; the same address at 50 shows
  // that filling up needs no new block.
  const ParticleSystem::Particle* storage = ps->Particles().data();
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    EXPECT_LE(ps->ParticleCount(), 50);
    EXPECT_EQ(ps->Particles().data(), storage);
  }
  EXPECT_EQ(ps->ParticleCount(), 50);
  ps->Emit(10);
  // Emit obeys the same limit and drops what does not fit.
  EXPECT_EQ(ps->ParticleCount(), 50);
}

TEST_F(ParticleTest, TimeScaleZeroPausesTheSystem) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 60.0f;
  ps->Play();
  Frames(10);
  const int live = ps->ParticleCount();
  const glm::vec3 at = ps->Particles()[0].position;
  Time::SetTimeScale(0.0f);
  Frames(30);
  EXPECT_EQ(ps->ParticleCount(), live);
  EXPECT_EQ(ps->Particles()[0].position, at);
  // Only the 10 frames before the pause count; the 30 ticks at scale zero add nothing.
  EXPECT_FLOAT_EQ(ps->PlaybackTime(), 10 * kFrame);
}

TEST_F(ParticleTest, PlayOnAwakeStartsOnTheFirstFrameAndAgainWhenSwitchedOn) {
  SceneObject* o = world.CreateObject("Smoke");
  // Made without Make, which would switch playOnAwake off.
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->rateOverTime = 0;
  ps->bursts = {{0.0f, 4}};
  ps->looping = false;
  ps->duration = 0.5f;
  EXPECT_FALSE(ps->IsPlaying());  // waits for the first frame, so fields set here count
  Frames(1);
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 4);
  o->SetActive(false);
  // Switching the object off drops its particles at once, without waiting for a frame.
  EXPECT_EQ(ps->ParticleCount(), 0);
  o->SetActive(true);
  Frames(1);
  // Switching it on starts from time zero again, so the burst at 0 gives 4 new particles.
  EXPECT_EQ(ps->ParticleCount(), 4);

  ps->playOnAwake = false;
  o->SetActive(false);
  o->SetActive(true);
  Frames(1);
  EXPECT_FALSE(ps->IsPlaying());
}
