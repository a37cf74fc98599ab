// Convex shapes in world space (sphere, oriented box, convex hull of points) and the queries the
// physics system needs: bounds, overlap of any two shapes, closest point of a shape to a point.
#pragma once
#include <cstddef>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::geom {

struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  bool Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

// Local space to world space: position + rotation * (scale * p). The scale is applied along the
// local axes (an object's lossy scale), so a local point maps exactly without a full matrix.
struct Pose {
  glm::vec3 position{0.0f};
  glm::mat3 rotation{1.0f};  // orthonormal columns: the local axes in world space
  glm::vec3 scale{1.0f};

  static Pose From(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    return Pose{position, glm::mat3_cast(rotation), scale};
  }
  glm::vec3 Apply(const glm::vec3& local) const { return position + rotation * (scale * local); }
};

struct Sphere {
  glm::vec3 center{0.0f};
  float radius = 0.5f;
};

// An oriented box: `axes` holds the box's unit axes as columns, `half` the half extents along them.
struct Box {
  glm::vec3 center{0.0f};
  glm::mat3 axes{1.0f};
  glm::vec3 half{0.5f};
};

// The convex hull of local points placed by a pose. The points are borrowed, not copied, so a
// collider's hull costs nothing to move: queries transform support directions instead of points.
struct Hull {
  const glm::vec3* points = nullptr;
  std::size_t count = 0;
  Pose pose;
};

enum class ShapeKind : unsigned char { Sphere, Box, Hull };

// One of the three shapes; the physics system keeps one per collider.
struct Shape {
  ShapeKind kind = ShapeKind::Sphere;
  Sphere sphere;
  Box box;
  Hull hull;

  static Shape Of(const Sphere& s) {
    Shape r;
    r.kind = ShapeKind::Sphere;
    r.sphere = s;
    return r;
  }
  static Shape Of(const Box& b) {
    Shape r;
    r.kind = ShapeKind::Box;
    r.box = b;
    return r;
  }
  static Shape Of(const Hull& h) {
    Shape r;
    r.kind = ShapeKind::Hull;
    r.hull = h;
    return r;
  }
  bool Empty() const { return kind == ShapeKind::Hull && hull.count == 0; }
};

Aabb Bounds(const Sphere& s);
Aabb Bounds(const Box& b);
Aabb Bounds(const Hull& h);  // an empty hull gives a zero box at its pose's position
Aabb Bounds(const Shape& s);

// The point of the solid shape nearest to `p`; a point inside (or on) the shape is its own
// closest point. An empty hull answers its pose's position.
glm::vec3 ClosestPoint(const Sphere& s, const glm::vec3& p);
glm::vec3 ClosestPoint(const Box& b, const glm::vec3& p);
glm::vec3 ClosestPoint(const Hull& h, const glm::vec3& p);
glm::vec3 ClosestPoint(const Shape& s, const glm::vec3& p);

// The farthest point of the shape along `dir` (any one of them on ties).
glm::vec3 Support(const Box& b, const glm::vec3& dir);
glm::vec3 Support(const Hull& h, const glm::vec3& dir);

// True when the two solids share at least one point (touching counts). Empty hulls overlap nothing.
bool Overlap(const Sphere& a, const Sphere& b);
bool Overlap(const Sphere& a, const Box& b);
bool Overlap(const Sphere& a, const Hull& b);
bool Overlap(const Box& a, const Box& b);
bool Overlap(const Box& a, const Hull& b);
bool Overlap(const Hull& a, const Hull& b);
bool Overlap(const Shape& a, const Shape& b);

// Distance between two hulls (0 when they overlap), for diagnostics and tests.
float Distance(const Hull& a, const Hull& b);

}  // namespace engine::geom
