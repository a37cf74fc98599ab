// The camera: screen mapping in our conventions, rays and the inverse mapping, the main camera,
// and the shake with its decay and the reduced-motion switch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "render_helpers.h"

using namespace engine;
using rendertest::RenderTest;

namespace {
// Each test makes its camera with the fixture's MakeCamera on a 540 by 960 screen and compares
// projected points, rays or matrices with values worked out by hand. Shakes move on only with
// world ticks, so those tests step time with Frames before they look again. The helper below takes
// away the part of the offset that runs along the ray and measures what is left, which is right
// only for a unit direction, so the ray test checks that length as well. The reduced-motion switch
// is static and shared by all cameras; the fixture resets it around each test.
float DistanceToRay(const CameraRay& r, const glm::vec3& p) {
  const glm::vec3 d = p - r.origin;
  return glm::length(d - r.direction * glm::dot(d, r.direction));
}
}  // namespace

TEST_F(RenderTest, CameraMapsTheViewCentreRightUpAndBehind) {
  struct Case {
    const char* what;
    glm::vec3 pos, forward;
  };
  // Straight ahead, turned to +x, and tilted down at the ground like the play camera.
  const Case cases[] = {{"ahead", {0, 0, 0}, {0, 0, 1}},
                        {"turned", {3, 1, -2}, {1, 0, 0}},
                        {"looking down", {0, 8, -6}, {0, -0.7f, 0.7f}}};
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.pos, c.forward, c.what);
    const Transform& t = cam->GetTransform();
    const glm::vec3 f = t.Forward(), r = t.Right(), u = t.Up();
    // A point straight ahead lands at half the screen size, (270, 480), and its z is the distance
    // along the view direction, here 10.
    const glm::vec3 centre = cam->WorldToScreenPoint(c.pos + f * 10.0f);
    EXPECT_NEAR(centre.x, 270.0f, 1e-2f) << c.what;
    EXPECT_NEAR(centre.y, 480.0f, 1e-2f) << c.what;
    EXPECT_NEAR(centre.z, 10.0f, 1e-3f) << c.what;

    const glm::vec3 right = cam->WorldToScreenPoint(c.pos + f * 10.0f + r * 2.0f);
    EXPECT_GT(right.x, 280.0f) << c.what;
    EXPECT_NEAR(right.y, 480.0f, 1e-2f) << c.what;
    const glm::vec3 up = cam->WorldToScreenPoint(c.pos + f * 10.0f + u * 2.0f);
    // Screen y grows upwards, so a point above the axis has to land above 480.
    EXPECT_GT(up.y, 490.0f) << c.what;
    EXPECT_NEAR(up.x, 270.0f, 1e-2f) << c.what;

    // Depth keeps its sign: 4 units behind the camera gives z = -4, which is how a caller can tell
    // such a point from a visible one.
    EXPECT_NEAR(cam->WorldToScreenPoint(c.pos - f * 4.0f).z, -4.0f, 1e-3f) << c.what;
    // Each case tags its own main camera, so the old one goes before the next is made.
    world.DestroyImmediate(&cam->GameObject());
  }
}

TEST_F(RenderTest, CameraEdgeOfTheFieldOfViewIsTheScreenEdge) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->fieldOfView = 90.0f;  // half angle 45: at distance d the top edge is d up
  const glm::vec3 top = cam->WorldToScreenPoint({0, 5, 5});
  EXPECT_NEAR(top.y, 960.0f, 0.05f);
  // Wider than tall: the horizontal half extent is the aspect times the vertical one.
  const float aspect = 540.0f / 960.0f;
  // The aspect is 0.5625, so at depth 5 the right edge lies 2.8125 to the side and maps to x =
  // 540.
  EXPECT_NEAR(cam->WorldToScreenPoint({5 * aspect, 0, 5}).x, 540.0f, 0.05f);
}

TEST_F(RenderTest, CameraScreenPointsAndRaysInvertTheMapping) {
  Camera* cam = MakeCamera({1, 6, -8}, {0.1f, -0.5f, 0.8f});
  const glm::vec3 points[] = {{0, 0, 0}, {2, 0.5f, 3}, {-3, 0, 10}, {1, 6, 20}};
  for (const glm::vec3& p : points) {
    const glm::vec3 s = cam->WorldToScreenPoint(p);
    // The z of the screen point carries the depth; without it the way back would give a line, not
    // a point.
    const glm::vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f);
    const CameraRay ray = cam->ScreenPointToRay(glm::vec2(s));
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    EXPECT_NEAR(DistanceToRay(ray, p), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(p - ray.origin, ray.direction), 0.0f);  // in front of the ray's start
    // The ray starts on the near plane.
    EXPECT_NEAR(glm::dot(ray.origin - glm::vec3(1, 6, -8), cam->GetTransform().Forward()), cam->nearClip, 1e-4f);
  }
}

TEST_F(RenderTest, CameraMatricesPutTheViewAlongMinusZAndClipDepth) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  const glm::vec4 v = cam->View() * glm::vec4(0, 0, 7, 1);
  EXPECT_NEAR(v.z, -7.0f, 1e-5f);
  const glm::vec4 nearClip = cam->ViewProjection() * glm::vec4(0, 0, cam->nearClip, 1);
  const glm::vec4 farClip = cam->ViewProjection() * glm::vec4(0, 0, cam->farClip, 1);
  // After the division by w the near plane is at -1 and the far plane at +1, the OpenGL depth
  // range.
  EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-4f);
  EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-3f);
}

TEST_F(RenderTest, MainCameraIsTheTaggedActiveOne) {
  EXPECT_EQ(Camera::Main(), nullptr);
  SceneObject* other = world.CreateObject("Other");
  other->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), nullptr);  // untagged
  Camera* main = MakeCamera({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(Camera::Main(), main);
  // The tag stays on the object, so the inactive state alone has to rule it out.
  main->GameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderTest, ShakeMovesTheViewNotTheTransformAndDecays) {
  Camera* cam = MakeCamera({0, 2, -5}, {0, 0, 1});
  const glm::vec3 target(0, 2, 5);
  const glm::vec3 still = cam->WorldToScreenPoint(target);
  cam->Shake(0.5f, 1.0f);
  EXPECT_TRUE(cam->IsShaking());
  float moved = 0.0f, lastAmp = cam->ShakeAmplitude();
  EXPECT_FLOAT_EQ(lastAmp, 0.5f);
  // 30 frames are 0.5 s, half of the shake's duration, so it is still running at the end of the
  // loop.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_LT(cam->ShakeAmplitude(), lastAmp);  // decays every frame
    lastAmp = cam->ShakeAmplitude();
    // The bound allows two axes at full amplitude each: 0.5 * sqrt(2) is about 0.707.
    EXPECT_LE(glm::length(cam->ShakeOffset()), 0.5f * std::sqrt(2.0f) + 1e-4f);
    // The largest shift over all frames is kept, since the offset of a single frame may be close
    // to zero.
    moved = std::max(moved, glm::distance(glm::vec2(cam->WorldToScreenPoint(target)), glm::vec2(still)));
  }
  EXPECT_GT(moved, 1.0f);  // pixels
  EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(0, 2, -5));
  // Together 61 frames, one more than the 60 that make a second, so rounding in the summed time
  // cannot leave the shake alive.
  Frames(31);  // past the duration
  EXPECT_FALSE(cam->IsShaking());
  EXPECT_EQ(cam->ShakeOffset(), glm::vec3(0.0f));
  EXPECT_EQ(cam->WorldToScreenPoint(target), still);
}

TEST_F(RenderTest, WeakerShakeDoesNotCutAStrongOneShort) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->Shake(1.0f, 2.0f);
  Frames(6);
  const float before = cam->ShakeAmplitude();
  cam->Shake(0.1f, 5.0f);
  // The new shake is weaker than what is left of the old one, so it is ignored even though it
  // would last longer.
  EXPECT_FLOAT_EQ(cam->ShakeAmplitude(), before);
  cam->Shake(2.0f, 0.5f);
  // A stronger shake takes over at once, although its duration is shorter.
  EXPECT_FLOAT_EQ(cam->ShakeAmplitude(), 2.0f);
}

TEST_F(RenderTest, ReducedMotionTurnsShakesOff) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  Camera::reducedMotion = true;
  cam->Shake(1.0f, 1.0f);
  EXPECT_FALSE(cam->IsShaking());
  EXPECT_EQ(cam->ShakeOffset(), glm::vec3(0.0f));
  // Switched on in the middle of a shake: the view is still at once.
  Camera::reducedMotion = false;
  cam->Shake(1.0f, 1.0f);
  Frames(3);
  EXPECT_NE(cam->ShakeOffset(), glm::vec3(0.0f));
  Camera::reducedMotion = true;
  EXPECT_EQ(cam->ShakeOffset(), glm::vec3(0.0f));
  EXPECT_EQ(cam->ViewPosition(), glm::vec3(0.0f));
}

TEST_F(RenderTest, ShakeDoesNotDrawFromTheRandomSource) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  Random::Seed(99);
  const std::uint32_t expected = Random::NextU32();
  // Seeding again rewinds the source: a single number drawn by the shake would shift the next
  // value away from the expected one.
  Random::Seed(99);
  cam->Shake(1.0f, 1.0f);
  Frames(5);
  (void)cam->ShakeOffset();
  EXPECT_EQ(Random::NextU32(), expected);
}
