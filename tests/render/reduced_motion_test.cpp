// Reduced motion: flash effects stay dark, other effects and the camera still work as before.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"

namespace {
// Holds the static camera switch at one value for a scope; the destructor puts the earlier value
// back, so one case's setting cannot leak into the next case or test.
struct ReducedMotion {
  explicit ReducedMotion(bool on) : was(engine::Camera::reducedMotion) { engine::Camera::reducedMotion = on; }
  ~ReducedMotion() { engine::Camera::reducedMotion = was; }
  bool was;
};
}  // namespace

TEST(ReducedMotion, FlashParticlesNeverPlayButOthersDo) {
  struct Case {
    bool reduced, flash;
    bool shows;
  };
  // All four combinations; only reduced motion together with a flash effect expects darkness.
  const Case cases[] = {{false, true, true}, {true, true, false}, {true, false, true}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reduced " << c.reduced << " flash " << c.flash);
    ReducedMotion rm(c.reduced);
    engine::World world;
    auto* ps = world.CreateObject("Burst")->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->flash = c.flash;
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 20}};
    ps->Play();
    ps->Simulate(0.05f);
    // Emitting directly as well as through Play means a suppressed flash has to refuse both
    // routes, since a single particle from either breaks the zero count.
    ps->Emit(5);
    EXPECT_EQ(ps->ParticleCount() > 0, c.shows);
    EXPECT_EQ(ps->IsPlaying(), c.shows);
  }
}
