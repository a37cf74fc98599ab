// Shape queries on hand-made cases: overlap for every pair of shapes and closest points in the
// vertex, edge, face and inside regions of each shape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/physics/Geometry.h"

using namespace engine;
using namespace engine::geom;

namespace {

// The points live in a function static because H keeps only a pointer and a count. Returning a
// reference to storage that lasts for the whole run keeps every hull built from it valid; a copy
// returned by value would leave the pointer dangling.
const std::vector<glm::vec3>& UnitCube() {
  static const std::vector<glm::vec3> pts = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                             {0.5f, 0.5f, -0.5f},   {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                             {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
  return pts;
}
// One corner at the origin and three legs along the axes, so the slanted face lies in the plane x
// + y + z = 1. The expected values for this shape follow from comparing a point's coordinate sum
// with 1.
const std::vector<glm::vec3>& Tetra() {
  static const std::vector<glm::vec3> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  return pts;
}
const std::vector<glm::vec3>& FlatSquare() {  // a square in the xz plane, no thickness
  static const std::vector<glm::vec3> pts = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  return pts;
}
// The smallest hull that isn't empty: no edges or faces, so a query can only answer with this
// single vertex.
const std::vector<glm::vec3>& OnePoint() {
  static const std::vector<glm::vec3> pts = {{0, 0, 0}};
  return pts;
}

Shape S(glm::vec3 c, float r) { return Shape::Of(Sphere{c, r}); }
// half counts from the centre, so {1, 1, 1} is a box two units wide. Angles are in degrees and
// become a rotation matrix here.
Shape B(glm::vec3 c, glm::vec3 half, glm::vec3 eulerDeg = glm::vec3(0)) {
  return Shape::Of(Box{c, glm::mat3_cast(math::EulerToQuat(eulerDeg)), half});
}
// The shape borrows the memory of pts, so the vector must outlive it and must not be resized
// meanwhile. Scale applies in local space before the turn: UnitCube scaled {2, 1, 1} and turned 90
// degrees about y is long in world z, not x.
Shape H(const std::vector<glm::vec3>& pts, glm::vec3 pos = glm::vec3(0), glm::vec3 eulerDeg = glm::vec3(0),
        glm::vec3 scale = glm::vec3(1)) {
  return Shape::Of(Hull{pts.data(), pts.size(), Pose::From(pos, math::EulerToQuat(eulerDeg), scale)});
}

struct OverlapCase {
  std::string name;
  Shape a, b;
  // Expected answer for both argument orders.
  bool overlap;
};

// Checks each axis separately and without stopping, so one failure still shows the other
// components. The text in what tells which table row failed.
void ExpectNear(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST(GeometryTest, OverlapOfEveryShapePair) {
  // Along x the turned box reaches 1.414 instead of 1. A sphere of radius 0.1 centred 0.05 beyond
  // that corner still touches it, while 0.15 beyond is clear.
  const float d45 = 1.41421356f;  // half diagonal of a unit-half box turned 45 degrees
  // Most rows come in pairs just either side of contact. The sphere at (1.5, 1.5, 0) is sqrt(0.5)
  // = 0.707 from the box's edge, so radius 0.6 misses and 0.75 hits. From (0.5, 0.5, 0.5) the
  // tetra's slanted face is 0.5 / sqrt(3) = 0.289 away, so 0.25 misses. The cube hull at 0.9 has
  // its low corner at 0.4 on each axis, sum 1.2 > 1, hence apart; at 0.75 the sum is 0.75, hence
  // crossing.
  const std::vector<OverlapCase> cases = {
      {"sphere-sphere apart", S({0, 0, 0}, 1), S({2.05f, 0, 0}, 1), false},
      {"sphere-sphere crossing", S({0, 0, 0}, 1), S({1.95f, 0, 0}, 1), true},
      {"sphere-sphere inside", S({0, 0, 0}, 3), S({0.5f, 0.5f, 0}, 0.2f), true},
      {"sphere-box at a face", S({1.45f, 0, 0}, 0.5f), B({0, 0, 0}, {1, 1, 1}), true},
      {"sphere-box past a face", S({1.55f, 0, 0}, 0.5f), B({0, 0, 0}, {1, 1, 1}), false},
      // Bounds overlap but the sphere misses the box's edge.
      {"sphere-box near an edge", S({1.5f, 1.5f, 0}, 0.6f), B({0, 0, 0}, {1, 1, 1}), false},
      {"sphere-box on an edge", S({1.5f, 1.5f, 0}, 0.75f), B({0, 0, 0}, {1, 1, 1}), true},
      {"sphere-turned box corner", S({d45 + 0.05f, 0, 0}, 0.1f), B({0, 0, 0}, {1, 1, 1}, {0, 45, 0}), true},
      {"sphere-turned box apart", S({d45 + 0.15f, 0, 0}, 0.1f), B({0, 0, 0}, {1, 1, 1}, {0, 45, 0}), false},
      {"sphere-box swallowed", S({0.2f, 0, 0}, 0.1f), B({0, 0, 0}, {1, 1, 1}), true},
      {"sphere-tetra at the slanted face", S({0.5f, 0.5f, 0.5f}, 0.5f), H(Tetra()), true},
      {"sphere-tetra off the slanted face", S({0.5f, 0.5f, 0.5f}, 0.25f), H(Tetra()), false},
      {"sphere-tetra at a corner", S({-0.3f, -0.3f, -0.3f}, 0.55f), H(Tetra()), true},
      {"sphere-tetra off a corner", S({-0.3f, -0.3f, -0.3f}, 0.5f), H(Tetra()), false},
      {"sphere-flat square crossing", S({0.5f, 0.2f, 0.5f}, 0.25f), H(FlatSquare()), true},
      {"sphere-flat square above", S({0.5f, 0.3f, 0.5f}, 0.25f), H(FlatSquare()), false},
      {"sphere-point hull", S({0.1f, 0.1f, 0}, 0.2f), H(OnePoint()), true},
      {"box-box apart", B({0, 0, 0}, {1, 1, 1}), B({2.1f, 0, 0}, {1, 1, 1}), false},
      {"box-box crossing", B({0, 0, 0}, {1, 1, 1}), B({1.9f, 1.9f, 1.9f}, {1, 1, 1}), true},
      {"box-turned box apart", B({0, 0, 0}, {1, 1, 1}), B({1 + d45 + 0.05f, 0, 0}, {1, 1, 1}, {0, 45, 0}), false},
      {"box-turned box touching", B({0, 0, 0}, {1, 1, 1}), B({1 + d45 - 0.05f, 0, 0}, {1, 1, 1}, {0, 45, 0}), true},
      // Two edges crossed at right angles: apart on the edge-edge axis only.
      {"box-box edges apart", B({0, 0, 0}, {1, 1, 1}, {0, 0, 45}), B({0, 2 * d45 + 0.05f, 0}, {1, 1, 1}, {45, 0, 0}),
       false},
      {"box-box edges crossing", B({0, 0, 0}, {1, 1, 1}, {0, 0, 45}),
       B({0, 2 * d45 - 0.05f, 0}, {1, 1, 1}, {45, 0, 0}), true},
      // A long bar turned 30 degrees: the small box sits on it, or beside it inside its bounds.
      {"box-box on a long bar", B({0, 0, 0}, {10, 0.1f, 0.1f}, {0, 30, 0}), B({8, 0, -4.6f}, {0.2f, 0.2f, 0.2f}), true},
      {"box-box beside a long bar", B({0, 0, 0}, {10, 0.1f, 0.1f}, {0, 30, 0}), B({8, 0, -3.9f}, {0.2f, 0.2f, 0.2f}),
       false},
      {"box-cube hull apart", B({0, 0, 0}, {1, 1, 1}), H(UnitCube(), {1.55f, 0, 0}), false},
      {"box-cube hull crossing", B({0, 0, 0}, {1, 1, 1}), H(UnitCube(), {1.45f, 0, 0}), true},
      {"box-scaled hull", B({0, 0, 0}, {1, 1, 1}), H(UnitCube(), {2.9f, 0, 0}, {0, 0, 0}, {4, 1, 1}), true},
      {"box-turned scaled hull", B({0, 0, 0}, {1, 1, 1}), H(UnitCube(), {2.9f, 0, 0}, {0, 90, 0}, {4, 1, 1}), false},
      {"box-flat square", B({0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}), H(FlatSquare()), true},
      {"hull-hull apart", H(Tetra()), H(UnitCube(), {0.9f, 0.9f, 0.9f}), false},
      {"hull-hull crossing", H(Tetra()), H(UnitCube(), {0.75f, 0.75f, 0.75f}), true},
      {"hull-hull nested", H(UnitCube(), {0, 0, 0}, {0, 0, 0}, {5, 5, 5}), H(Tetra()), true},
      {"hull-hull turned apart", H(UnitCube(), {0, 0, 0}, {0, 45, 0}), H(UnitCube(), {0.5f + 0.7072f + 0.02f, 0, 0}),
       false},
      {"hull-hull turned touching", H(UnitCube(), {0, 0, 0}, {0, 45, 0}),
       H(UnitCube(), {0.5f + 0.7071f - 0.02f, 0, 0}), true},
      {"empty hull", S({0, 0, 0}, 10), Shape::Of(Hull{}), false},
  };
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
    // The answer must not depend on which shape comes first, so a mixed pair is tried both ways.
    EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    // Checked in one direction only: overlapping shapes must have overlapping bounds, or a test on
    // bounds would discard real contacts. Overlapping bounds don't imply overlapping shapes, as
    // the sphere near the box's edge shows.
    if (c.overlap) {
      EXPECT_TRUE(Bounds(c.a).Overlaps(Bounds(c.b))) << c.name << " bounds";
    }
  }
}

TEST(GeometryTest, ClosestPointInEveryRegion) {
  struct Case {
    std::string name;
    Shape shape;
    // For a query inside a solid, want is the query itself, not the nearest surface point.
    glm::vec3 query, want;
  };
  // The quarter turn swaps the roles of x and z: the local z half of 0.25 gives world x 1 +- 0.25,
  // and the local x half of 1 gives world z +- 1.
  const Shape turnedBox = B({1, 0, 0}, {1, 0.5f, 0.25f}, {0, 90, 0});  // world extents x 0.75..1.25, z -1..1
  // Local x scaled by 2, then turned so local x runs along world -z: extents x, y +-0.5, z +-1.
  const Shape cube = H(UnitCube(), {0, 0, 0}, {0, 90, 0}, {2, 1, 1});
  // Two rows worked out: the outside sphere query is 4 above the centre, so radius 2 stops it at y
  // = 1 + 2 = 3. For the tetra, (1, 1, 1) has sum 3, and moving along the face normal takes 2/3
  // off each coordinate, landing on 1/3 each.
  const std::vector<Case> cases = {
      {"sphere outside", S({1, 1, 1}, 2), {1, 5, 1}, {1, 3, 1}},
      {"sphere inside", S({1, 1, 1}, 2), {1.5f, 0.5f, 2}, {1.5f, 0.5f, 2}},
      {"box face", turnedBox, {3, 0.1f, 0.2f}, {1.25f, 0.1f, 0.2f}},
      {"box edge", turnedBox, {3, 3, 0.2f}, {1.25f, 0.5f, 0.2f}},
      {"box corner", turnedBox, {-2, -3, 5}, {0.75f, -0.5f, 1}},
      {"box inside", turnedBox, {1.1f, 0.4f, -0.9f}, {1.1f, 0.4f, -0.9f}},
      {"scaled cube face", cube, {0, 0, 3}, {0, 0, 1}},
      {"scaled cube edge", cube, {2, 2, 0}, {0.5f, 0.5f, 0}},
      {"scaled cube corner", cube, {2, 2, -4}, {0.5f, 0.5f, -1}},
      {"scaled cube inside", cube, {0.2f, 0.1f, 0.8f}, {0.2f, 0.1f, 0.8f}},
      {"tetra vertex", H(Tetra()), {-1, -1, -1}, {0, 0, 0}},
      {"tetra far vertex", H(Tetra()), {3, -1, -1}, {1, 0, 0}},
      {"tetra slanted face", H(Tetra()), {1, 1, 1}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
      {"tetra edge", H(Tetra()), {0.5f, 0.5f, -1}, {0.5f, 0.5f, 0}},
      {"tetra inside", H(Tetra()), {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
      {"moved tetra", H(Tetra(), {10, 0, 0}), {9, -1, -1}, {10, 0, 0}},
      {"flat square above", H(FlatSquare()), {0.2f, 3, 0.1f}, {0.2f, 0, 0.1f}},
      {"flat square in its plane", H(FlatSquare()), {0.2f, 0, 0.1f}, {0.2f, 0, 0.1f}},
      {"flat square beside", H(FlatSquare()), {3, -2, 0.5f}, {1, 0, 0.5f}},
      {"one point", H(OnePoint(), {1, 2, 3}), {5, 5, 5}, {1, 2, 3}},
      {"empty hull answers its position", Shape::Of(Hull{nullptr, 0, Pose::From({4, 0, 0}, {1, 0, 0, 0}, {1, 1, 1})}),
       {0, 0, 0}, {4, 0, 0}},
  };
  for (const Case& c : cases) ExpectNear(ClosestPoint(c.shape, c.query), c.want, c.name);
}

TEST(GeometryTest, BoundsFollowTurnsAndScale) {
  const Aabb box = Bounds(B({1, 2, 3}, {1, 0.5f, 0.25f}, {0, 90, 0}));
  ExpectNear(box.min, {0.75f, 1.5f, 2}, "box min");
  ExpectNear(box.max, {1.25f, 2.5f, 4}, "box max");
  // Scaling stretches local x to +-1, the turn lays it along world z, and the position then lifts
  // y to 0.5..1.5. Turning before scaling would leave the long side on x and fail here.
  const Aabb hull = Bounds(H(UnitCube(), {0, 1, 0}, {0, 90, 0}, {2, 1, 1}));
  ExpectNear(hull.min, {-0.5f, 0.5f, -1}, "hull min");
  ExpectNear(hull.max, {0.5f, 1.5f, 1}, "hull max");
  const Aabb sphere = Bounds(S({1, 1, 1}, 2));
  ExpectNear(sphere.min, {-1, -1, -1}, "sphere min");
  ExpectNear(sphere.max, {3, 3, 3}, "sphere max");
}

// Distance takes hulls rather than shapes, so the hull member is read directly; that makes sense
// only for shapes built by H.
TEST(GeometryTest, HullDistanceIsExactForSeparatedHulls) {
  // Centres 3 apart, less half a unit for each cube, leaves 2.
  EXPECT_NEAR(Distance(H(UnitCube()).hull, H(UnitCube(), {3, 0, 0}).hull), 2.0f, 1e-4f);
  // The second tetra's slanted face moves to x + y + z = 1 - 3 = -2, and the first one's corner at
  // the origin is 2 / sqrt(3) from that plane. This is a vertex against a face, off the axes.
  EXPECT_NEAR(Distance(H(Tetra()).hull, H(Tetra(), {-1, -1, -1}).hull), 2.0f / std::sqrt(3.0f), 1e-4f);
  EXPECT_NEAR(Distance(H(Tetra()).hull, H(Tetra(), {1, 0, 0}).hull), 0.0f, 1e-5f);  // corners touch
  // The moved corner (0.1, 0.1, 0.1) lies inside the first tetra, since its sum is 0.3.
  // Overlapping hulls must answer zero, not a negative depth, and the comparison allows
  // practically no slack around zero.
  EXPECT_FLOAT_EQ(Distance(H(Tetra()).hull, H(Tetra(), {0.1f, 0.1f, 0.1f}).hull), 0.0f);
}
