// The six planes of a camera's view volume, for skipping draws the camera cannot see.
#pragma once
#include <glm/glm.hpp>

namespace engine {

struct Frustum {
  // Planes as (normal, offset) with the normals pointing inwards and unit length, so
  // dot(normal, p) + offset is the signed distance of p from the plane.
  glm::vec4 planes[6];

  // From a projection * view matrix whose clip volume is -w <= x, y, z <= w (OpenGL).
  static Frustum FromViewProj(const glm::mat4& m) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
    for (glm::vec4& p : f.planes) {
      const float len = glm::length(glm::vec3(p));
      p = len > 0.0f ? p / len : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);  // degenerate: keep all
    }
    return f;
  }

  // False only when the sphere lies wholly outside one plane; a sphere near a corner may pass
  // although it is just outside, which costs a draw but never hides anything.
  bool Sees(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

}  // namespace engine
