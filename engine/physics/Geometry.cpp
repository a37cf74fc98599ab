// Shape queries: exact tests for sphere pairs and box pairs, and a GJK distance solver (in double
// precision) for everything that involves a convex hull.
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geom {
namespace {

using dvec3 = glm::dvec3;

// ---- closest point of a simplex to the origin ------------------------------------------------

struct Vertex {
  dvec3 w;  // a - b: a point of the Minkowski difference
  dvec3 a;  // the support point of the first shape
  dvec3 b;  // the support point of the second shape
};

struct Simplex {
  Vertex v[4];
  double lambda[4] = {0, 0, 0, 0};
  int n = 0;
};

// Keeps the vertices whose weight is positive (the feature the closest point lies on).
void Compact(Simplex& s) {
  int k = 0;
  for (int i = 0; i < s.n; ++i)
    if (s.lambda[i] > 0.0) {
      s.v[k] = s.v[i];
      s.lambda[k] = s.lambda[i];
      ++k;
    }
  s.n = k;
}

struct Closest {
  double l[4] = {0, 0, 0, 0};  // weights of the simplex vertices
};

Closest OnSegment(const dvec3& a, const dvec3& b) {
  Closest c;
  const dvec3 ab = b - a;
  const double len2 = glm::dot(ab, ab);
  double t = len2 > 0.0 ? -glm::dot(a, ab) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  c.l[0] = 1.0 - t;
  c.l[1] = t;
  return c;
}

double Length2Of(const dvec3* p, const Closest& c, int n) {
  dvec3 v(0.0);
  for (int i = 0; i < n; ++i) v += c.l[i] * p[i];
  return glm::dot(v, v);
}

// Region test of the origin against triangle abc (barycentric regions, vertex and edge regions
// first so a degenerate triangle still gives a sound answer).
Closest OnTriangle(const dvec3& a, const dvec3& b, const dvec3& c) {
  Closest r;
  const dvec3 ab = b - a, ac = c - a;
  const double d1 = -glm::dot(ab, a), d2 = -glm::dot(ac, a);
  if (d1 <= 0.0 && d2 <= 0.0) {
    r.l[0] = 1.0;
    return r;
  }
  const double d3 = -glm::dot(ab, b), d4 = -glm::dot(ac, b);
  if (d3 >= 0.0 && d4 <= d3) {
    r.l[1] = 1.0;
    return r;
  }
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
    const double den = d1 - d3;
    const double t = den > 0.0 ? d1 / den : 0.0;
    r.l[0] = 1.0 - t;
    r.l[1] = t;
    return r;
  }
  const double d5 = -glm::dot(ab, c), d6 = -glm::dot(ac, c);
  if (d6 >= 0.0 && d5 <= d6) {
    r.l[2] = 1.0;
    return r;
  }
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
    const double den = d2 - d6;
    const double t = den > 0.0 ? d2 / den : 0.0;
    r.l[0] = 1.0 - t;
    r.l[2] = t;
    return r;
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
    const double den = (d4 - d3) + (d5 - d6);
    const double t = den > 0.0 ? (d4 - d3) / den : 0.0;
    r.l[1] = 1.0 - t;
    r.l[2] = t;
    return r;
  }
  const double denom = va + vb + vc;
  const dvec3 n = glm::cross(ab, ac);
  if (!(denom > 1e-300) || glm::dot(n, n) <= 1e-24 * glm::dot(ab, ab) * glm::dot(ac, ac)) {
    // Collinear corners: the best of the three edges.
    const dvec3 p[3] = {a, b, c};
    const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    double best = std::numeric_limits<double>::infinity();
    for (const auto& e : edges) {
      const Closest s = OnSegment(p[e[0]], p[e[1]]);
      Closest full;
      full.l[e[0]] = s.l[0];
      full.l[e[1]] = s.l[1];
      const double d = Length2Of(p, full, 3);
      if (d < best) {
        best = d;
        r = full;
      }
    }
    return r;
  }
  const double v = vb / denom, w = vc / denom;
  r.l[0] = 1.0 - v - w;
  r.l[1] = v;
  r.l[2] = w;
  return r;
}

// Origin against tetrahedron abcd. Returns false in `outside` when the origin is enclosed.
Closest OnTetrahedron(const dvec3* p, bool& outside) {
  // Each face with the vertex opposite it.
  static constexpr int kFaces[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};
  Closest best;
  double bestD = std::numeric_limits<double>::infinity();
  outside = false;
  for (const auto& f : kFaces) {
    const dvec3& a = p[f[0]];
    const dvec3& b = p[f[1]];
    const dvec3& c = p[f[2]];
    const dvec3& d = p[f[3]];
    const dvec3 n = glm::cross(b - a, c - a);
    const double sideOrigin = glm::dot(-a, n);
    const double sideOpposite = glm::dot(d - a, n);
    const double scale = glm::length(n) * (glm::length(d - a) + 1e-300);
    // A flat tetrahedron cannot enclose anything: all its faces are candidates.
    const bool flat = std::abs(sideOpposite) <= 1e-12 * scale;
    if (!flat && sideOrigin * sideOpposite >= 0.0) continue;
    outside = true;
    const Closest t = OnTriangle(a, b, c);
    Closest full;
    full.l[f[0]] = t.l[0];
    full.l[f[1]] = t.l[1];
    full.l[f[2]] = t.l[2];
    const double dist = Length2Of(p, full, 4);
    if (dist < bestD) {
      bestD = dist;
      best = full;
    }
  }
  return best;
}

// Updates `s` to the smallest feature holding its point closest to the origin; returns that point.
// Sets `enclosed` when the origin lies inside a full simplex.
dvec3 Reduce(Simplex& s, bool& enclosed) {
  enclosed = false;
  dvec3 p[4];
  for (int i = 0; i < s.n; ++i) p[i] = s.v[i].w;
  Closest c;
  switch (s.n) {
    case 1:
      c.l[0] = 1.0;
      break;
    case 2:
      c = OnSegment(p[0], p[1]);
      break;
    case 3:
      c = OnTriangle(p[0], p[1], p[2]);
      break;
    default: {
      bool outside = true;
      c = OnTetrahedron(p, outside);
      if (!outside) {
        enclosed = true;
        return dvec3(0.0);
      }
    }
  }
  for (int i = 0; i < s.n; ++i) s.lambda[i] = c.l[i];
  Compact(s);
  if (s.n == 0) {  // cannot happen with sound weights; keep the first vertex rather than nothing
    s.n = 1;
    s.lambda[0] = 1.0;
  }
  dvec3 v(0.0);
  for (int i = 0; i < s.n; ++i) v += s.lambda[i] * s.v[i].w;
  return v;
}

// ---- GJK -------------------------------------------------------------------------------------

struct GjkResult {
  bool overlap = false;  // the cores are within `margin` of each other
  double distance = 0.0;  // between the cores (0 when they intersect); a lower bound on early exit
  dvec3 pointA{0.0};
  dvec3 pointB{0.0};
};

// Distance between two convex sets given by support functions. `margin` is the sum of radii that
// round the cores (a sphere is a point with a margin). With `stopWhenSeparated` the search ends
// as soon as a separating direction proves the answer, which is all an overlap test needs.
template <class SupportA, class SupportB>
GjkResult Gjk(const SupportA& supA, const SupportB& supB, const dvec3& start, double margin, bool stopWhenSeparated) {
  GjkResult res;
  Simplex s;
  dvec3 dir = start;
  if (glm::dot(dir, dir) < 1e-300) dir = dvec3(1, 0, 0);
  {
    const dvec3 a = supA(-dir), b = supB(dir);
    s.v[0] = {a - b, a, b};
    s.lambda[0] = 1.0;
    s.n = 1;
  }
  dvec3 v = s.v[0].w;
  double scale2 = glm::dot(v, v);
  constexpr int kMaxIterations = 64;
  for (int it = 0; it < kMaxIterations; ++it) {
    const double vv = glm::dot(v, v);
    if (vv <= 1e-24 * std::max(scale2, 1e-30)) {
      res.overlap = true;
      res.distance = 0.0;
      break;
    }
    const dvec3 a = supA(-v), b = supB(v);
    const dvec3 w = a - b;
    scale2 = std::max(scale2, glm::dot(w, w));
    const double vw = glm::dot(v, w);
    if (stopWhenSeparated && vw > 0.0 && vw * vw > margin * margin * vv) {
      // Every point of A - B lies beyond the plane at vw / |v| > margin from the origin.
      res.overlap = false;
      res.distance = vw / std::sqrt(vv);
      return res;
    }
    // Converged: the new point brings the bound no closer.
    if (vv - vw <= 1e-12 * vv) break;
    bool duplicate = false;
    for (int i = 0; i < s.n; ++i)
      if (s.v[i].w == w) duplicate = true;
    if (duplicate) break;
    s.v[s.n] = {w, a, b};
    ++s.n;
    bool enclosed = false;
    const dvec3 next = Reduce(s, enclosed);
    if (enclosed) {
      res.overlap = true;
      res.distance = 0.0;
      res.pointA = res.pointB = dvec3(0.0);
      // The shapes intersect; the points are not meaningful here and callers do not use them.
      return res;
    }
    const double nn = glm::dot(next, next);
    v = next;
    if (nn >= vv) break;  // no progress: numerical floor reached
  }
  res.pointA = dvec3(0.0);
  res.pointB = dvec3(0.0);
  for (int i = 0; i < s.n; ++i) {
    res.pointA += s.lambda[i] * s.v[i].a;
    res.pointB += s.lambda[i] * s.v[i].b;
  }
  if (!res.overlap) res.distance = glm::length(v);
  // Touching within float resolution counts as overlap.
  const double tolerance = 1e-6 * std::sqrt(scale2) + 1e-9;
  res.overlap = res.overlap || res.distance <= margin + tolerance;
  return res;
}

dvec3 D(const glm::vec3& v) { return dvec3(v); }

struct HullSupport {
  const Hull* h;
  dvec3 operator()(const dvec3& d) const { return D(Support(*h, glm::vec3(d))); }
};
struct BoxSupport {
  const Box* b;
  dvec3 operator()(const dvec3& d) const { return D(Support(*b, glm::vec3(d))); }
};
struct PointSupport {
  dvec3 p;
  dvec3 operator()(const dvec3&) const { return p; }
};

glm::vec3 AnyPoint(const Hull& h) { return h.count ? h.pose.Apply(h.points[0]) : h.pose.position; }

}  // namespace

// ---- bounds ----------------------------------------------------------------------------------

Aabb Bounds(const Sphere& s) { return Aabb{s.center - glm::vec3(s.radius), s.center + glm::vec3(s.radius)}; }

Aabb Bounds(const Box& b) {
  glm::vec3 e(0.0f);
  for (int i = 0; i < 3; ++i) e += glm::abs(b.axes[i]) * b.half[i];
  return Aabb{b.center - e, b.center + e};
}

Aabb Bounds(const Hull& h) {
  if (h.count == 0) return Aabb{h.pose.position, h.pose.position};
  Aabb r;
  r.min = r.max = h.pose.Apply(h.points[0]);
  for (std::size_t i = 1; i < h.count; ++i) {
    const glm::vec3 p = h.pose.Apply(h.points[i]);
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}

Aabb Bounds(const Shape& s) {
  switch (s.kind) {
    case ShapeKind::Sphere:
      return Bounds(s.sphere);
    case ShapeKind::Box:
      return Bounds(s.box);
    case ShapeKind::Hull:
      break;
  }
  return Bounds(s.hull);
}

// ---- support ---------------------------------------------------------------------------------

glm::vec3 Support(const Box& b, const glm::vec3& dir) {
  glm::vec3 p = b.center;
  for (int i = 0; i < 3; ++i) p += b.axes[i] * (glm::dot(dir, b.axes[i]) >= 0.0f ? b.half[i] : -b.half[i]);
  return p;
}

glm::vec3 Support(const Hull& h, const glm::vec3& dir) {
  if (h.count == 0) return h.pose.position;
  // dot(pose(p), dir) = dot(p, scale * R^T dir) + const: search the local points directly.
  const glm::vec3 local = h.pose.scale * (glm::transpose(h.pose.rotation) * dir);
  std::size_t best = 0;
  float bestDot = glm::dot(h.points[0], local);
  for (std::size_t i = 1; i < h.count; ++i) {
    const float d = glm::dot(h.points[i], local);
    if (d > bestDot) {
      bestDot = d;
      best = i;
    }
  }
  return h.pose.Apply(h.points[best]);
}

// ---- closest point ---------------------------------------------------------------------------

glm::vec3 ClosestPoint(const Sphere& s, const glm::vec3& p) {
  const glm::vec3 d = p - s.center;
  const float d2 = glm::dot(d, d);
  if (d2 <= s.radius * s.radius) return p;
  return s.center + d * (s.radius / std::sqrt(d2));
}

glm::vec3 ClosestPoint(const Box& b, const glm::vec3& p) {
  const glm::vec3 d = p - b.center;
  glm::vec3 local;
  for (int i = 0; i < 3; ++i) local[i] = glm::dot(d, b.axes[i]);
  // A point inside answers itself exactly, without a round trip through the box axes.
  if (glm::all(glm::lessThanEqual(glm::abs(local), b.half))) return p;
  glm::vec3 q = b.center;
  for (int i = 0; i < 3; ++i) q += b.axes[i] * std::clamp(local[i], -b.half[i], b.half[i]);
  return q;
}

glm::vec3 ClosestPoint(const Hull& h, const glm::vec3& p) {
  if (h.count == 0) return h.pose.position;
  const GjkResult r = Gjk(HullSupport{&h}, PointSupport{D(p)}, D(AnyPoint(h) - p), 0.0, false);
  if (r.distance <= 0.0) return p;
  return glm::vec3(r.pointA);
}

glm::vec3 ClosestPoint(const Shape& s, const glm::vec3& p) {
  switch (s.kind) {
    case ShapeKind::Sphere:
      return ClosestPoint(s.sphere, p);
    case ShapeKind::Box:
      return ClosestPoint(s.box, p);
    case ShapeKind::Hull:
      break;
  }
  return ClosestPoint(s.hull, p);
}

// ---- overlap ---------------------------------------------------------------------------------

bool Overlap(const Sphere& a, const Sphere& b) {
  const glm::vec3 d = a.center - b.center;
  const float r = a.radius + b.radius;
  return glm::dot(d, d) <= r * r;
}

bool Overlap(const Sphere& a, const Box& b) {
  const glm::vec3 d = ClosestPoint(b, a.center) - a.center;
  return glm::dot(d, d) <= a.radius * a.radius;
}

bool Overlap(const Sphere& a, const Hull& b) {
  if (b.count == 0) return false;
  const GjkResult r = Gjk(HullSupport{&b}, PointSupport{D(a.center)}, D(AnyPoint(b) - a.center),
                          static_cast<double>(a.radius), true);
  return r.overlap;
}

bool Overlap(const Box& a, const Box& b) {
  // Separating axes: three face normals of each box and their nine cross products. A small
  // term on the absolute rotation keeps near-parallel edge pairs from reporting false gaps.
  constexpr float kEps = 1e-6f;
  glm::mat3 r, absR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(r[i][j]) + kEps;
    }
  const glm::vec3 d = b.center - a.center;
  const glm::vec3 t(glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2]));
  const glm::vec3& ea = a.half;
  const glm::vec3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    const float ra = ea[i];
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::abs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float rb = eb[j];
    if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      if (dist > ra + rb) return false;
    }
  }
  return true;
}

bool Overlap(const Box& a, const Hull& b) {
  if (b.count == 0) return false;
  return Gjk(BoxSupport{&a}, HullSupport{&b}, D(a.center - AnyPoint(b)), 0.0, true).overlap;
}

bool Overlap(const Hull& a, const Hull& b) {
  if (a.count == 0 || b.count == 0) return false;
  return Gjk(HullSupport{&a}, HullSupport{&b}, D(AnyPoint(a) - AnyPoint(b)), 0.0, true).overlap;
}

bool Overlap(const Shape& a, const Shape& b) {
  const Shape* x = &a;
  const Shape* y = &b;
  if (x->kind > y->kind) std::swap(x, y);  // sphere < box < hull: only one order per pair
  switch (x->kind) {
    case ShapeKind::Sphere:
      if (y->kind == ShapeKind::Sphere) return Overlap(x->sphere, y->sphere);
      if (y->kind == ShapeKind::Box) return Overlap(x->sphere, y->box);
      return Overlap(x->sphere, y->hull);
    case ShapeKind::Box:
      if (y->kind == ShapeKind::Box) return Overlap(x->box, y->box);
      return Overlap(x->box, y->hull);
    case ShapeKind::Hull:
      break;
  }
  return Overlap(x->hull, y->hull);
}

float Distance(const Hull& a, const Hull& b) {
  if (a.count == 0 || b.count == 0) return std::numeric_limits<float>::infinity();
  const GjkResult r = Gjk(HullSupport{&a}, HullSupport{&b}, D(AnyPoint(a) - AnyPoint(b)), 0.0, false);
  return static_cast<float>(r.distance);
}

}  // namespace engine::geom
