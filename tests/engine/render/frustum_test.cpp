// The view volume test used to skip draws the camera cannot see.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/backend/Frustum.h"

namespace {

TEST(FrustumTest, SpheresInsideAcrossAndOutsideEachPlane) {
  // Camera at the origin looking down -z, 90 degree field of view, square, near 1, far 100.
  const glm::mat4 proj = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
  const engine::Frustum f = engine::Frustum::FromViewProj(proj);
  struct Case {
    glm::vec3 centre;
    float radius;
    bool seen;
  };
  const Case cases[] = {
      {{0, 0, -10}, 1.0f, true},     // straight ahead
      {{0, 0, 5}, 1.0f, false},      // behind
      {{0, 0, -0.5f}, 1.0f, true},   // round the eye, reaches past the near plane
      {{0, 0, -0.2f}, 0.5f, false},  // between the eye and the near plane
      {{0, 0, -150}, 10.0f, false},  // beyond the far plane
      {{0, 0, -105}, 10.0f, true},   // across the far plane
      {{12, 0, -10}, 1.0f, false},   // right of the 45 degree side plane
      {{10.5f, 0, -10}, 1.0f, true}, // across it
      {{0, -12, -10}, 1.0f, false},  // below
      {{-12, 0, -10}, 1.0f, false},  // left
      {{0, 12, -10}, 1.0f, false},   // above
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.Sees(c.centre, c.radius), c.seen)
        << "sphere at " << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
  // A view moves the volume with the camera.
  const glm::mat4 view = glm::lookAt(glm::vec3(100, 0, 0), glm::vec3(100, 0, -1), glm::vec3(0, 1, 0));
  const engine::Frustum moved = engine::Frustum::FromViewProj(proj * view);
  EXPECT_TRUE(moved.Sees({100, 0, -10}, 1.0f));
  EXPECT_FALSE(moved.Sees({0, 0, -10}, 1.0f));
}

}  // namespace
