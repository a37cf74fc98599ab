// Transform tweens: positions in world and local space, single axes, rotations the shortest way or
// by plain Euler values, scale, and objects destroyed while their tweens run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"

using engine::Ease;
using engine::TweenHandle;
using engine::Tweens;
using engine::tween::RotateMode;

namespace {

// Runs transform tweens in a real world with a fixed frame time and compares the resulting
// transforms with their targets. A test builds objects, starts tweens on their transforms and then
// ticks the world, which steps the tweens; nothing moves between ticks. Most tests tick a little
// past the duration, so they also show that a finished tween stays on its target. The tween system
// is a singleton shared by the tests, whereas the world belongs to the fixture and is new for each
// test.
class TransformTweensTest : public ::testing::Test {
 protected:
  TransformTweensTest() { world.SetFixedFrameTime(0.1f); }
  void Frames(int n) {
    // The argument of 0 does not hold time back, because the fixed frame time set on the world
    // decides the step.
    for (int i = 0; i < n; ++i) world.Tick(0.0f);
  }
  engine::Transform& NewTransform(const char* name) { return world.CreateObject(name)->GetTransform(); }

  engine::World world;
};

// Angular distance in degrees between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
  // lift the dot product just above 1, where acos would return NaN, hence the cap. Rotations 90
  // degrees apart give d = cos 45, about 0.707, and so 90 again.
  const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return 2.0f * std::acos(d) * engine::math::kRadToDeg;
}

}  // namespace

TEST_F(TransformTweensTest, MoveEndsExactlyOnTheWorldTargetAndCompletesOnce) {
  engine::Transform& t = NewTransform("stone");
  t.SetPosition({250.7f, -123.456f, 37.3f});  // far from the target: a lerp at 1 would miss it
  int done = 0;
  // At 0.1 s a frame, 0.45 s is not a whole number of frames: the fifth frame steps past the end
  // and must still write the exact target.
  TweenHandle h = engine::tween::Move(t, {0.013f, 0.001f, 0.01f}, 0.45f).SetEase(Ease::OutBack).OnComplete([&] {
    ++done;
  });
  EXPECT_TRUE(Tweens::Instance().IsActive(h));
  Frames(2);
  EXPECT_NE(t.Position(), glm::vec3(0.013f, 0.001f, 0.01f));
  // Runs well beyond the end so that a second completion would be counted.
  Frames(10);
  EXPECT_EQ(t.Position(), glm::vec3(0.013f, 0.001f, 0.01f));
  EXPECT_EQ(done, 1);
}

TEST_F(TransformTweensTest, MoveUnderAParentIsInWorldSpaceAndLocalMoveInLocalSpace) {
  engine::Transform& parent = NewTransform("parent");
  parent.SetPosition({10.0f, 0.0f, 0.0f});
  parent.SetLocalScale(glm::vec3(2.0f));
  engine::Transform& mover = world.CreateObject("child", &parent)->GetTransform();
  engine::Transform& local = world.CreateObject("other", &parent)->GetTransform();
  // With the parent at x = 10 and scaled by 2, the world target (12, 4, 0) is the local position
  // (1, 2, 0). That conversion may round, so this result is checked with a tolerance and the local
  // move exactly.
  engine::tween::Move(mover, {12.0f, 4.0f, 0.0f}, 0.3f);
  engine::tween::LocalMove(local, {1.0f, 2.0f, 3.0f}, 0.3f);
  Frames(4);
  const glm::vec3 p = mover.Position();
  EXPECT_NEAR(p.x, 12.0f, 1e-5f);
  EXPECT_NEAR(p.y, 4.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  EXPECT_EQ(local.LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(TransformTweensTest, AxisTweensLeaveTheOtherAxesFree) {
  engine::Transform& t = NewTransform("card");
  t.SetLocalPosition({5.0f, 1.0f, -2.0f});
  engine::tween::LocalMoveAxis(t, 1, 8.0f, 0.5f).SetEase(Ease::Linear);
  engine::tween::LocalMoveAxis(t, 0, 0.0f, 1.0f).SetEase(Ease::Linear);  // x at the same time
  // After 0.5 s the y tween has finished at 8, while x is half way from 5 to 0, at 2.5. Both run
  // on one transform, so each may write only its own axis.
  Frames(5);
  EXPECT_EQ(t.LocalPosition().y, 8.0f);
  EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.5f);
  EXPECT_EQ(t.LocalPosition().z, -2.0f);
  Frames(6);
  EXPECT_EQ(t.LocalPosition(), glm::vec3(0.0f, 8.0f, -2.0f));

  // The object has no parent, so its world and local z are the same.
  engine::tween::MoveAxis(t, 2, 7.0f, 0.2f);
  Frames(3);
  EXPECT_EQ(t.Position(), glm::vec3(0.0f, 8.0f, 7.0f));

  engine::CaptureSink sink;
  // Axes are numbered 0 to 2, so 3 is refused with one logged error and an empty handle.
  EXPECT_EQ(engine::tween::LocalMoveAxis(t, 3, 1.0f, 1.0f).Handle(), TweenHandle{});
  EXPECT_EQ(sink.Count(engine::LogLevel::Error, "axis"), 1);
}

TEST_F(TransformTweensTest, ShortestRotationFrom350To10GoesThroughZero) {
  engine::Transform& t = NewTransform("camera");
  t.SetLocalEulerAngles({0.0f, 350.0f, 0.0f});
  // The short way is 20 degrees upwards, 2 per frame: 352, 354 and so on, reaching 0 at frame 5
  // and 10 at frame 10.
  engine::tween::LocalRotate(t, glm::vec3(0.0f, 10.0f, 0.0f), 1.0f, RotateMode::Shortest).SetEase(Ease::Linear);
  for (int i = 1; i <= 10; ++i) {
    world.Tick(0.0f);
    const float y = t.LocalEulerAngles().y;
    EXPECT_TRUE(y >= 349.99f || y <= 10.01f) << "frame " << i << " y=" << y;
    if (i == 5) {
      // The angle may read just above 0 or just below 360 here, so the distance is taken to
      // whichever is nearer.
      EXPECT_LT(std::min(y, 360.0f - y), 0.01f) << "half way is 0, y=" << y;
    }
  }
  EXPECT_LT(AngleBetween(t.LocalRotation(), engine::math::EulerToQuat({0.0f, 10.0f, 0.0f})), 0.01f);
}

TEST_F(TransformTweensTest, PlainRotationFrom350To10GoesBackThrough180) {
  engine::Transform& t = NewTransform("camera");
  t.SetLocalEulerAngles({0.0f, 350.0f, 0.0f});
  // The numbers themselves are interpolated: 340 degrees downwards at 34 per frame, which is 350 -
  // 170 = 180 at frame 5.
  engine::tween::LocalRotate(t, glm::vec3(0.0f, 10.0f, 0.0f), 1.0f, RotateMode::Plain).SetEase(Ease::Linear);
  float previous = 350.0f;
  for (int i = 1; i <= 10; ++i) {
    world.Tick(0.0f);
    const float y = t.LocalEulerAngles().y;
    EXPECT_LT(y, previous + 0.01f) << "frame " << i;  // numerically downwards all the way
    previous = y;
    if (i == 5) {
      EXPECT_NEAR(y, 180.0f, 0.01f);
    }
  }
  EXPECT_NEAR(t.LocalEulerAngles().y, 10.0f, 0.01f);
}

TEST_F(TransformTweensTest, WorldRotationUnderATurnedParent) {
  engine::Transform& parent = NewTransform("rig");
  parent.SetEulerAngles({0.0f, 90.0f, 0.0f});
  engine::Transform& child = world.CreateObject("lens", &parent)->GetTransform();
  const glm::quat target = engine::math::EulerToQuat({30.0f, 200.0f, 0.0f});
  // The target is a world rotation, so the parent's 90 degree turn has to be taken out of what the
  // child stores locally.
  engine::tween::Rotate(child, target, 0.5f);
  Frames(6);
  EXPECT_LT(AngleBetween(child.Rotation(), target), 0.01f);

  // Plain to a quaternion target heads for its Euler angles in [0, 360).
  engine::tween::Rotate(child, engine::math::EulerToQuat({0.0f, 45.0f, 0.0f}), 0.5f, RotateMode::Plain);
  Frames(6);
  EXPECT_NEAR(child.EulerAngles().y, 45.0f, 0.01f);
  EXPECT_NEAR(child.EulerAngles().x, 0.0f, 0.01f);
}

TEST_F(TransformTweensTest, OvershootingRotationSwingsPastAndEndsExactlyOnTheTarget) {
  engine::Transform& t = NewTransform("flag");
  // Smaller steps than the fixture's 0.1 s sample the swing finely enough to catch its peak.
  world.SetFixedFrameTime(1.0f / 60.0f);
  // Normalized up front because the final check compares the quaternions exactly.
  const glm::quat target = glm::normalize(engine::math::EulerToQuat({0.0f, 90.0f, 0.0f}));
  engine::tween::LocalRotate(t, target, 1.0f).SetEase(Ease::OutBack);
  float maxYaw = 0.0f;
  // 65 frames of 1/60 s are about 1.08 s, just enough to finish the 1 s tween.
  for (int i = 0; i < 65; ++i) {
    world.Tick(0.0f);
    maxYaw = std::max(maxYaw, t.LocalEulerAngles().y);
  }
  EXPECT_GT(maxYaw, 95.0f);
  EXPECT_EQ(t.LocalRotation(), target);
}

TEST_F(TransformTweensTest, ScaleToEndsExactly) {
  engine::Transform& t = NewTransform("stone");
  int done = 0;
  engine::tween::ScaleTo(t, glm::vec3(0.3f), 0.25f).SetEase(Ease::InBack).OnComplete([&] { ++done; });
  // At 0.1 of 0.25 s the eased progress is still negative, and moving backwards from a smaller
  // target makes the object larger.
  Frames(1);
  EXPECT_GT(t.LocalScale().x, 1.0f);  // InBack first swells away from the target
  Frames(5);
  EXPECT_EQ(t.LocalScale(), glm::vec3(0.3f));
  EXPECT_EQ(done, 1);
}

TEST_F(TransformTweensTest, TweensOfADestroyedObjectStopWithoutCompletion) {
  enum class How { Destroy, DestroyImmediate, DestroyParent };
  for (How how : {How::Destroy, How::DestroyImmediate, How::DestroyParent}) {
    SCOPED_TRACE(static_cast<int>(how));
    engine::SceneObject* root = world.CreateObject("root");
    engine::SceneObject* obj = world.CreateObject("stone", &root->GetTransform());
    int done = 0;
    // Lasts 1 s, so the one frame before the object is destroyed leaves it unfinished; the 15
    // frames afterwards would have completed it.
    TweenHandle move = engine::tween::Move(obj->GetTransform(), {5, 5, 5}, 1.0f).OnComplete([&] { ++done; });
    TweenHandle spin = engine::tween::LocalRotate(obj->GetTransform(), glm::vec3(0, 90, 0), 1.0f);
    Frames(1);
    if (how == How::Destroy) world.Destroy(obj);
    if (how == How::DestroyImmediate) world.DestroyImmediate(obj);
    // Destroying the parent takes the child with it, so tweens must also end when their object was
    // not destroyed directly.
    if (how == How::DestroyParent) world.Destroy(root);
    Frames(15);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(Tweens::Instance().IsActive(move));
    EXPECT_FALSE(Tweens::Instance().IsActive(spin));
    EXPECT_EQ(Tweens::Instance().ActiveCount(), 0);
    // The root is already gone in the DestroyParent pass and its pointer must not be used again.
    // The other passes remove it so that the next one starts without leftovers.
    if (how != How::DestroyParent) world.DestroyImmediate(root);
  }
}
