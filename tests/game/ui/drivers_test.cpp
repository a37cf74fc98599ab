// The small tween drivers: linear steps, the exact target at the end, completions that are
// replaced by the entry points, and tweens that pause with their object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/coins/VeskTweenExtension.h"

namespace {

// Fixture for the tween drivers: a bare world with one object that has an image, without any
// canvas or game code. The tests start a tween through VeskTweenExtension or on a driver
// component, advance the world in fixed frames of 1/64 second, and read the transform, colour or
// rectangle back. The expected values follow from the tick count: a 0.5 s tween is half done after
// 16 ticks and finished after 32.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetFixedFrameTime(1.0f / 64.0f);
    obj = world.CreateObject("Coin");
    image = obj->AddComponent<engine::Image>();
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) world.Tick(0.0f);
  }
  engine::World world;
  engine::SceneObject* obj = nullptr;
  engine::Image* image = nullptr;
};

TEST_F(DriverTest, ScaleGrowsThroughItsRangeAndIsExactWhenItCompletes) {
  std::vector<float> seen;
  glm::vec3 atCompletion(0.0f);
  int completions = 0;
  VeskTweenExtension::VeskTweenDoScale(obj->GetTransform(), glm::vec3(2.0f), 0.3f)->OnComplete([&] {
    ++completions;
    // Reading the scale inside the callback shows that the target is already in place when the
    // completion runs.
    atCompletion = obj->GetTransform().LocalScale();
  });
  // 0.3 s is 19.2 frames, so the tween ends on the 20th tick. The five ticks after it show that
  // the completion does not repeat and the scale stays.
  for (int i = 0; i < 25; ++i) {
    Tick();
    seen.push_back(obj->GetTransform().LocalScale().x);
  }
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(atCompletion, glm::vec3(2.0f));
  for (size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_LE(seen[i], seen[i + 1]);
  // Six ticks are about 0.094 s of 0.3 s, so the scale should be near 1.31, clearly between both
  // ends.
  EXPECT_GT(seen[5], 1.0f);
  EXPECT_LT(seen[5], 2.0f);
  EXPECT_EQ(seen.back(), 2.0f);
}

TEST_F(DriverTest, FadeKeepsTheColourAndEndsOnExactlyZero) {
  image->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
  VeskTweenExtension::VeskTweenDoFade(*image, 0.0f, 0.3f);
  Tick(10);
  EXPECT_GT(image->Alpha(), 0.0f);
  EXPECT_LT(image->Alpha(), 1.0f);
  Tick(15);
  EXPECT_EQ(image->color, glm::vec4(0.2f, 0.4f, 0.6f, 0.0f));
}

TEST_F(DriverTest, AnEntryPointReusesTheDriverAndDropsTheEarlierCompletion) {
  int first = 0;
  int second = 0;
  VeskTweenExtension::VeskTweenDoFade(*image, 0.0f, 0.3f)->OnComplete([&] { ++first; });
  Tick(5);
  // Started after 5 of about 20 frames, so the first fade never finishes and its completion must
  // not run.
  VeskTweenExtension::VeskTweenDoFade(*image, 1.0f, 0.3f)->OnComplete([&] { ++second; });
  std::vector<VeskTweenColorDriver*> drivers;
  obj->GetComponents(drivers);
  EXPECT_EQ(drivers.size(), 1u);
  Tick(30);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(image->Alpha(), 1.0f);
  // The completion stays installed: a tween started on the driver itself runs it again.
  drivers[0]->DoFade(0.5f, 0.1f);
  Tick(10);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(image->Alpha(), 0.5f);
}

TEST_F(DriverTest, AStepPastTheEndStillLandsOnTheTarget) {
  world.SetFixedFrameTime(0.25f);
  int done = 0;
  obj->GetTransform().SetLocalScale(glm::vec3(1.0f));
  VeskTweenExtension::VeskTweenDoScale(obj->GetTransform(), glm::vec3(1.7f, 0.3f, 2.9f), 0.3f)->OnComplete([&] { ++done; });
  Tick();
  // One frame of 0.25 s covers only 83 percent of 0.3 s, so the target cannot be reached yet.
  EXPECT_NE(obj->GetTransform().LocalScale(), glm::vec3(1.7f, 0.3f, 2.9f));
  Tick();  // 0.5 s against 0.3 s
  EXPECT_EQ(obj->GetTransform().LocalScale(), glm::vec3(1.7f, 0.3f, 2.9f));
  EXPECT_EQ(done, 1);
  Tick(3);
  EXPECT_EQ(done, 1);
}

TEST_F(DriverTest, ADeactivatedObjectFreezesItsTweenUntilItIsBack) {
  VeskTweenExtension::VeskTweenDoScale(obj->GetTransform(), glm::vec3(3.0f), 0.5f);
  Tick(16);  // a quarter second: half way
  const glm::vec3 half = obj->GetTransform().LocalScale();
  // Half way from 1 to 3 is 2. The 8 ticks after the pause bring it to 24 of 32 frames, hence 2.5
  // further down.
  EXPECT_NEAR(half.x, 2.0f, 1e-4f);
  obj->SetActive(false);
  // Far more ticks than the tween has left; it would finish here if time still counted while the
  // object is inactive.
  Tick(100);
  EXPECT_EQ(obj->GetTransform().LocalScale(), half);
  obj->SetActive(true);
  Tick(8);
  EXPECT_NEAR(obj->GetTransform().LocalScale().x, 2.5f, 1e-4f);
  Tick(8);
  EXPECT_EQ(obj->GetTransform().LocalScale(), glm::vec3(3.0f));
}

TEST_F(DriverTest, NoTimeMeansNoTween) {
  int done = 0;
  for (float d : {0.0f, -1.0f}) {
    VeskTweenScaleDriver* s = VeskTweenExtension::VeskTweenDoScale(obj->GetTransform(), glm::vec3(5.0f), d);
    // The entry point still hands back a driver, but it neither runs, jumps to the target nor
    // completes. A caller that waits for the completion must therefore pass a positive time.
    s->OnComplete([&] { ++done; });
    Tick(5);
    EXPECT_FALSE(s->Running());
    EXPECT_EQ(obj->GetTransform().LocalScale(), glm::vec3(1.0f));
  }
  EXPECT_EQ(done, 0);
}

TEST_F(DriverTest, RotationTakesThePlainDifferenceEvenTheLongWay) {
  obj->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 10.0f});
  auto* r = obj->AddComponent<VeskTweenRotationDriver>();
  r->DoLocalEulerZ(350.0f, 0.5f);  // +340 degrees, not -20
  Tick(16);
  const float z = obj->GetTransform().LocalEulerAngles().z;
  // Half of +340 degrees from 10 is 180. Adding 360 before fmod folds a reading of -180 onto the
  // same value.
  EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), 180.0f, 0.5f);
  Tick(20);
  EXPECT_NEAR(std::fmod(obj->GetTransform().LocalEulerAngles().z + 360.0f, 360.0f), 350.0f, 1e-3f);
}

TEST_F(DriverTest, PositionAndAnchoredPositionDriversReachTheirTargets) {
  engine::SceneObject* parent = world.CreateObject("Parent");
  // The shifted parent makes local and world space differ: local (0, 2, 0) is world (10, 2, 0), so
  // mixing up DoLocalMove and DoMove would show.
  parent->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
  engine::SceneObject* child = world.CreateObject("Child", &parent->GetTransform());
  auto* local = child->AddComponent<VeskTweenPositionDriver>();
  local->DoLocalMove({0.0f, 2.0f, 0.0f}, 0.25f);
  Tick(20);
  EXPECT_EQ(child->GetTransform().LocalPosition(), glm::vec3(0.0f, 2.0f, 0.0f));
  local->DoMove({1.0f, 1.0f, 1.0f}, 0.25f);
  Tick(20);
  EXPECT_EQ(child->GetTransform().Position(), glm::vec3(1.0f, 1.0f, 1.0f));

  engine::RectTransform* rect = image->GetRectTransform();
  rect->SetAnchoredPosition({5.0f, 7.0f});
  auto* anchor = obj->AddComponent<VeskTweenAnchorPosDriver>();
  anchor->DoAnchorPosY(-40.0f, 0.25f);
  Tick(8);
  // Only y is driven, so x must keep its 5 during the tween as well as at the end.
  EXPECT_EQ(rect->AnchoredPosition().x, 5.0f);
  EXPECT_GT(rect->AnchoredPosition().y, -40.0f);
  Tick(12);
  EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(5.0f, -40.0f));
}

}  // namespace
