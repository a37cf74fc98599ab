// Ten thousand seeded random cases of overlap and closest point against a brute-force reference:
// boxes and hulls become point sets whose faces are found by trying every triple of points,
// closest points come from projecting onto every triangle, and overlap of two solids from the
// separating-axis test over all face normals and edge-pair directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "engine/physics/Geometry.h"

using namespace engine::geom;
using glm::dvec3;

namespace {

// A point x lies on the plane when dot(n, x) == d. MakePolytope stores unit normals, so dot(n, x)
// - d is a true distance, positive on the outer side.
struct Plane {
  dvec3 n;
  double d;
};

struct Polytope {
  std::vector<dvec3> pts;
  std::vector<Plane> planes;  // outward faces, each once
  std::vector<dvec3> edges;   // directions of segments that lie on two faces
};

// Tries every triple of points as a candidate face and keeps those with the whole set on one side,
// then picks the edges out of all pairs. This is cubic in planes and in points, which is fine for
// the at most eight points used here.
Polytope MakePolytope(const std::vector<dvec3>& pts) {
  Polytope p;
  p.pts = pts;
  const size_t n = pts.size();
  double scale = 0;
  for (const dvec3& a : pts) scale = std::max(scale, glm::length(a - pts[0]));
  // Rounding error grows with the size of the set, so the tolerance does too: a spread of 2 gives
  // 3e-9.
  const double tol = 1e-9 * (scale + 1);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (size_t k = j + 1; k < n; ++k) {
        dvec3 nrm = glm::cross(pts[j] - pts[i], pts[k] - pts[i]);
        const double len = glm::length(nrm);
        // The cross product's length is twice the triangle's area, hence the comparison with scale
        // squared. Nearly collinear triples are dropped because their normal would be mostly
        // rounding noise.
        if (len < 1e-9 * (scale * scale + 1e-12)) continue;
        nrm /= len;
        const double d = glm::dot(nrm, pts[i]);
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const dvec3& q : pts) {
          const double s = glm::dot(nrm, q) - d;
          lo = std::min(lo, s);
          hi = std::max(hi, s);
        }
        Plane pl;
        // The winding of a triple is arbitrary, so its normal may point either way. If every point
        // is on or below the plane it already points outward; if every point is on or above, it is
        // flipped. Points on both sides mean the triple cuts through the solid.
        if (hi <= tol)
          pl = {nrm, d};
        else if (lo >= -tol)
          pl = {-nrm, -d};
        else
          continue;
        // One face can come from several triples: the four corners of a box face give four. The
        // looser limit of tol * 10 absorbs the small differences between their planes.
        bool dup = false;
        for (const Plane& o : p.planes)
          if (glm::dot(o.n, pl.n) > 1 - 1e-9 && std::abs(o.d - pl.d) < tol * 10) dup = true;
        if (!dup) p.planes.push_back(pl);
      }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      // An edge of the solid lies on two faces, while a diagonal across a face lies on one and a
      // diagonal through the inside on none. Of a box's 28 corner pairs this keeps 12.
      int on = 0;
      for (const Plane& pl : p.planes)
        if (std::abs(glm::dot(pl.n, pts[i]) - pl.d) < tol * 10 && std::abs(glm::dot(pl.n, pts[j]) - pl.d) < tol * 10) ++on;
      if (on >= 2) p.edges.push_back(pts[j] - pts[i]);
    }
  return p;
}

dvec3 OnSegmentRef(const dvec3& p, const dvec3& a, const dvec3& b) {
  const dvec3 ab = b - a;
  const double l2 = glm::dot(ab, ab);
  // Clamping t keeps the result between the end points. A segment of zero length would divide by
  // zero, so it yields a.
  const double t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
  return a + t * ab;
}

// Projection onto the plane when it falls inside (edge-side tests), else the best edge.
dvec3 OnTriangleRef(const dvec3& p, const dvec3& a, const dvec3& b, const dvec3& c) {
  const dvec3 n = glm::cross(b - a, c - a);
  const double n2 = glm::dot(n, n);
  if (n2 > 1e-18) {
    // n is not normalised; dividing by its squared length makes up for that. With n = (0, 0, 2)
    // and p - a = (0, 0, 3) the factor is 6 / 4, so (0, 0, 3) is subtracted.
    const dvec3 q = p - n * (glm::dot(p - a, n) / n2);
    if (glm::dot(glm::cross(b - a, q - a), n) >= 0 && glm::dot(glm::cross(c - b, q - b), n) >= 0 &&
        glm::dot(glm::cross(a - c, q - c), n) >= 0)
      return q;
  }
  dvec3 best = OnSegmentRef(p, a, b);
  for (const dvec3& e : {OnSegmentRef(p, b, c), OnSegmentRef(p, c, a)})
    if (glm::length(e - p) < glm::length(best - p)) best = e;
  return best;
}

bool InsideRef(const Polytope& poly, const dvec3& p) {
  if (poly.planes.size() < 4) return false;  // flat sets have no inside
  for (const Plane& pl : poly.planes)
    if (glm::dot(pl.n, p) - pl.d > 1e-9) return false;
  return true;
}

// Triangles that cut through the inside are tried as well. They do no harm: each lies within the
// solid, so none can come closer to an outside point than the true surface does, and the real
// faces are among them.
dvec3 ClosestRef(const Polytope& poly, const dvec3& p) {
  if (InsideRef(poly, p)) return p;
  const auto& v = poly.pts;
  dvec3 best = v[0];
  auto consider = [&](const dvec3& q) {
    if (glm::length(q - p) < glm::length(best - p)) best = q;
  };
  for (size_t i = 0; i < v.size(); ++i) {
    consider(v[i]);
    for (size_t j = i + 1; j < v.size(); ++j) {
      consider(OnSegmentRef(p, v[i], v[j]));
      for (size_t k = j + 1; k < v.size(); ++k) consider(OnTriangleRef(p, v[i], v[j], v[k]));
    }
  }
  return best;
}

// Largest gap between the two projections over all candidate axes: > 0 means apart.
double SeparationRef(const Polytope& a, const Polytope& b) {
  double worst = -std::numeric_limits<double>::infinity();
  auto test = [&](dvec3 axis) {
    const double len = glm::length(axis);
    // Parallel edges have a cross product near zero, which gives no direction to test.
    if (len < 1e-9) return;
    axis /= len;
    double aLo = 1e300, aHi = -1e300, bLo = 1e300, bHi = -1e300;
    for (const dvec3& p : a.pts) {
      aLo = std::min(aLo, glm::dot(axis, p));
      aHi = std::max(aHi, glm::dot(axis, p));
    }
    for (const dvec3& p : b.pts) {
      bLo = std::min(bLo, glm::dot(axis, p));
      bHi = std::max(bHi, glm::dot(axis, p));
    }
    // One difference is positive if the intervals are apart, and both are negative if they
    // overlap. For a = [0, 2] and b = [3, 5] they are 1 and -5, giving 1; for b = [1, 5] they are
    // -1 and -5, giving -1. One axis with a positive gap is enough to prove the solids apart, so
    // the maximum is kept.
    worst = std::max(worst, std::max(bLo - aHi, aLo - bHi));
  };
  for (const Plane& pl : a.planes) test(pl.n);
  for (const Plane& pl : b.planes) test(pl.n);
  for (const dvec3& ea : a.edges)
    for (const dvec3& eb : b.edges) test(glm::cross(ea, eb));
  return worst;
}

struct Generated {
  Shape shape;
  std::vector<glm::vec3> local;  // hull points (the shape borrows them)
  Polytope poly;                 // boxes and hulls
  glm::vec3 centre{0.0f};
};

class Maker {
 public:
  explicit Maker(unsigned seed) : rng_(seed) {}
  float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  int I(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  glm::vec3 V(float a, float b) { return {U(a, b), U(a, b), U(a, b)}; }
  glm::quat Q() {
    // Four independent normal draws, normalised, give rotations spread evenly over all
    // orientations.
    std::normal_distribution<float> g;
    glm::quat q(g(rng_), g(rng_), g(rng_), g(rng_));
    return glm::normalize(q);
  }

  // Refills `out` for one case. A sphere returns before poly is rebuilt, so poly can still hold an
  // earlier shape, and readers must look at the kind first.
  void Make(ShapeKind kind, Generated& out) {
    out.local.clear();
    out.centre = V(-1.5f, 1.5f);
    if (kind == ShapeKind::Sphere) {
      out.shape = Shape::Of(Sphere{out.centre, U(0.1f, 1.5f)});
      return;
    }
    std::vector<dvec3> world;
    if (kind == ShapeKind::Box) {
      Box b{out.centre, glm::mat3_cast(Q()), V(0.1f, 1.5f)};
      out.shape = Shape::Of(b);
      for (int i = 0; i < 8; ++i) {
        glm::dvec3 p(b.center);
        // Bit k of i picks the sign along axis k: corner 5, binary 101, is plus on axis 0, minus
        // on axis 1 and plus on axis 2.
        for (int k = 0; k < 3; ++k) p += dvec3(b.axes[k]) * double((i >> k) & 1 ? b.half[k] : -b.half[k]);
        world.push_back(p);
      }
    } else {
      const int n = I(4, 8);
      for (int i = 0; i < n; ++i) out.local.push_back(V(-1, 1));
      glm::vec3 scale = V(0.3f, 2.0f);
      if (I(0, 9) == 0) scale.x = -scale.x;  // mirrored objects happen too
      // The pointer is taken only after the last push_back, because growing the vector could move
      // its storage.
      Hull h{out.local.data(), out.local.size(), Pose::From(out.centre, Q(), scale)};
      out.shape = Shape::Of(h);
      // The reference points go through the shape's own pose, so both sides start from the same
      // rounded positions.
      for (const glm::vec3& p : out.local) world.push_back(dvec3(h.pose.Apply(p)));
    }
    out.poly = MakePolytope(world);
  }

 private:
  std::mt19937 rng_;
};

dvec3 ClosestRefOf(const Generated& g, const glm::vec3& q) {
  if (g.shape.kind == ShapeKind::Sphere) {
    const dvec3 c(g.shape.sphere.center), p(q);
    const double d = glm::length(p - c);
    // The division is reached only when d exceeds the radius, so d cannot be zero here.
    return d <= g.shape.sphere.radius ? p : c + (p - c) * (g.shape.sphere.radius / d);
  }
  return ClosestRef(g.poly, dvec3(q));
}

// Signed gap between the two solids (> 0 apart), up to the reference's own exactness.
double GapRef(const Generated& a, const Generated& b) {
  const bool sa = a.shape.kind == ShapeKind::Sphere, sb = b.shape.kind == ShapeKind::Sphere;
  if (sa && sb)
    return glm::length(dvec3(a.shape.sphere.center - b.shape.sphere.center)) - a.shape.sphere.radius -
           b.shape.sphere.radius;
  if (sa || sb) {
    const Generated& s = sa ? a : b;
    const Generated& p = sa ? b : a;
    const dvec3 c(s.shape.sphere.center);
    // A centre inside the solid is its own closest point, so the gap becomes minus the radius.
    // Made spheres have a radius of about 0.1 or more, which keeps such cases well clear of the
    // borderline band.
    return glm::length(ClosestRef(p.poly, c) - c) - s.shape.sphere.radius;
  }
  return SeparationRef(a.poly, b.poly);
}

const char* KindName(ShapeKind k) {
  return k == ShapeKind::Sphere ? "sphere" : k == ShapeKind::Box ? "box" : "hull";
}

}  // namespace

TEST(GeometryRandomTest, OverlapAndClosestPointAgreeWithBruteForce) {
  constexpr int kCases = 10000;
  constexpr double kGapTolerance = 1e-3;   // cases closer than this to touching may go either way
  constexpr double kPointTolerance = 1e-3;
  // The fixed seed repeats the same cases on each run with the same standard library, so a
  // reported case number can be found again.
  Maker mk(20240611u);
  Generated a, b;
  int overlapping = 0, apart = 0, borderline = 0, failures = 0, inside = 0;
  // Stops a broken build from flooding the log. One case can add up to three failures, so the
  // final count may slightly exceed 20.
  for (int i = 0; i < kCases && failures < 20; ++i) {
    const ShapeKind ka = static_cast<ShapeKind>(mk.I(0, 2));
    const ShapeKind kb = static_cast<ShapeKind>(mk.I(0, 2));
    mk.Make(ka, a);
    mk.Make(kb, b);

    const double gap = GapRef(a, b);
    const bool got = Overlap(a.shape, b.shape);
    if (std::abs(gap) < kGapTolerance) {
      ++borderline;
    } else {
      (gap < 0 ? overlapping : apart)++;
      if (got != (gap < 0)) {
        ++failures;
        ADD_FAILURE() << "case " << i << ": " << KindName(ka) << " vs " << KindName(kb) << " overlap " << got
                      << " but the reference gap is " << gap;
      }
    }

    // A query anywhere around, or close to a shape's centre (often inside it).
    const glm::vec3 q = mk.I(0, 3) == 0 ? a.centre + mk.V(-0.3f, 0.3f) : mk.V(-4, 4);
    for (const Generated* g : {&a, &b}) {
      const glm::vec3 cp = ClosestPoint(g->shape, q);
      const dvec3 want = ClosestRefOf(*g, q);
      // Exact comparison works because the reference hands an inside point back unchanged.
      if (want == dvec3(q)) ++inside;
      if (glm::length(dvec3(cp) - want) > kPointTolerance) {
        ++failures;
        std::ostringstream s;
        s << "case " << i << ": closest point of " << KindName(g->shape.kind) << " to (" << q.x << ", " << q.y << ", "
          << q.z << ") is (" << cp.x << ", " << cp.y << ", " << cp.z << "), reference (" << want.x << ", " << want.y
          << ", " << want.z << ")";
        ADD_FAILURE() << s.str();
      }
    }
  }
  EXPECT_EQ(failures, 0);
  std::printf("%d overlapping, %d apart, %d too close to call, %d inside\n", overlapping, apart, borderline, inside);
  // The sample must exercise both answers and inside points, and few cases may be too close to call.
  EXPECT_GT(overlapping, kCases / 5);
  EXPECT_GT(apart, kCases / 5);
  // Two queries are counted per case, so this asks for more than 500 out of 20000. These counts
  // also fall short if the loop stopped early on failures.
  EXPECT_GT(inside, kCases / 20);
  EXPECT_LT(borderline, kCases / 100);
}
