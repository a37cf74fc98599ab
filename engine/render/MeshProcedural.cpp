// The procedural meshes of the game: primitives, the basalt ground, stones, lava, traps, the
// goal vent, the volcano island and the crack segments with their closing blend shapes.
#include "engine/render/MeshProcedural.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "engine/core/MathUtil.h"

namespace engine::meshgen {

// ---- parameters ----------------------------------------------------------------------------

bool MeshParams::Parse(std::string_view fullName, std::string* error) {
  // Parsing starts afresh, so one object can be reused. "rock:seed=3,detail=2" gives the base
  // "rock" and two entries. Without a colon, substr(0, npos) takes the whole name and there are no
  // parameters.
  entries_.clear();
  const size_t colon = fullName.find(':');
  base_ = std::string(fullName.substr(0, colon));
  if (colon == std::string_view::npos) return true;
  std::string_view rest = fullName.substr(colon + 1);
  bool ok = true;
  // A bad item does not end the loop: the good items around it are still stored and the result is
  // false. A later bad item overwrites the error text, so the caller sees the last one.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Empty items are skipped without an error, so a trailing or doubled comma as in "a=1,,b=2,"
    // is accepted.
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      if (error) *error = "parameter '" + std::string(item) + "' is not key=value";
      ok = false;
      continue;
    }
    const std::string_view valueText = item.substr(eq + 1);
    float value = 0;
    const auto res = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    // The number has to fill the whole text after the equals sign, so "3x" and an empty value are
    // refused. The isfinite test is needed because from_chars also reads "inf" and "nan", which
    // would spoil the clamps and vertex positions later.
    if (res.ec != std::errc() || res.ptr != valueText.data() + valueText.size() || !std::isfinite(value)) {
      if (error) *error = "parameter '" + std::string(item) + "' has no number";
      ok = false;
      continue;
    }
    entries_.push_back({std::string(item.substr(0, eq)), value, false});
  }
  return ok;
}

// Marks each entry with this key as used, including those a later duplicate overrides, so that
// UnusedKeys does not report them.
float MeshParams::Number(std::string_view key, float fallback) {
  float out = fallback;
  for (Entry& e : entries_)  // the last mention wins
    if (e.key == key) {
      e.used = true;
      out = e.value;
    }
  return out;
}

// Rounds to the nearest whole number and clamps, the fallback included; 2.5 becomes 3. Clamping
// happens before the cast because converting a float beyond the int range, such as 1e20, is
// undefined. As the value passes through a float, whole numbers above 2^24 lose their lowest bits:
// a seed of 16777217 acts as 16777216.
int MeshParams::Integer(std::string_view key, int fallback, int lo, int hi) {
  const float v = Number(key, static_cast<float>(fallback));
  const float clamped = std::clamp(std::round(v), static_cast<float>(lo), static_cast<float>(hi));
  return static_cast<int>(clamped);
}

// Meaningful only after the mesh has been built, because an entry counts as used once Number or
// Integer has asked for its key. Before that the result lists all keys.
std::vector<std::string> MeshParams::UnusedKeys() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_)
    if (!e.used) out.push_back(e.key);
  return out;
}

// ---- noise -----------------------------------------------------------------------------------

namespace {
using math::kPi;
constexpr float kTau = 2.0f * kPi;

// Each step can be reversed, so different inputs never collide here. Zero maps to zero, which is
// why Hash01 adds a constant to the seed before its first call.
std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}
}  // namespace

// Folds in the coordinates one after the other with a full mix between them, so that (1, 2) and
// (2, 1) give unrelated values. The same arguments give the same result on each run, which keeps a
// mesh repeatable from its name.
float Hash01(unsigned seed, int a, int b, int c) {
  std::uint32_t h = Mix(seed * 0x9E3779B1u + 0x7f4a7c15u);
  h = Mix(h ^ static_cast<std::uint32_t>(a) * 0x27d4eb2du);
  h = Mix(h ^ static_cast<std::uint32_t>(b) * 0x165667b1u);
  h = Mix(h ^ static_cast<std::uint32_t>(c) * 0xd3a2646cu);
  // The upper 24 bits fit a float exactly; dividing by 2^24 - 1 gives a range of 0 to 1 with both
  // ends reachable.
  return static_cast<float>(h >> 8) / static_cast<float>((1u << 24) - 1);
}

// Hashes the eight corners of the lattice cell around p and blends them along x, then y, then z.
// The result stays in [0, 1] and equals the corner's hash at whole coordinates.
float ValueNoise(unsigned seed, const glm::vec3& p) {
  // Floor, not a plain cast, keeps cells even across zero: -0.3 lies in cell -1 with t = 0.7,
  // while a cast would put it in cell 0 with a negative t.
  const glm::vec3 f = glm::floor(p);
  const glm::vec3 t = p - f;
  const glm::vec3 s = t * t * (3.0f - 2.0f * t);  // smoothstep: no creases at lattice lines
  const int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
  auto h = [&](int dx, int dy, int dz) { return Hash01(seed, x + dx, y + dy, z + dz); };
  const float x00 = glm::mix(h(0, 0, 0), h(1, 0, 0), s.x);
  const float x10 = glm::mix(h(0, 1, 0), h(1, 1, 0), s.x);
  const float x01 = glm::mix(h(0, 0, 1), h(1, 0, 1), s.x);
  const float x11 = glm::mix(h(0, 1, 1), h(1, 1, 1), s.x);
  return glm::mix(glm::mix(x00, x10, s.y), glm::mix(x01, x11, s.y), s.z);
}

namespace {

// Smooth noise around a circle in [0, 1]: a few harmonics with seeded phases, so it closes up.
float CircleNoise(unsigned seed, float angle) {
  float sum = 0, norm = 0;
  // Whole numbers only: each sine then completes full periods in one turn, and the value at angle
  // 0 equals the one at 2 pi.
  const int harmonics[] = {2, 3, 5};
  for (int i = 0; i < 3; ++i) {
    // At least 0.5 per harmonic, so norm is at least 1.5 and the division below cannot hit zero.
    const float amp = 0.5f + 0.5f * Hash01(seed, i, 1);
    const float phase = kTau * Hash01(seed, i, 2);
    sum += amp * std::sin(static_cast<float>(harmonics[i]) * angle + phase);
    norm += amp;
  }
  return 0.5f + 0.5f * sum / norm;
}

// ---- building --------------------------------------------------------------------------------

struct Builder {
  // V appends to the four vertex arrays together, so one index is valid in all of them. Code that
  // adds vertices any other way would break that.
  Mesh m;

  std::uint32_t V(const glm::vec3& p, const glm::vec3& n = {0, 1, 0}, const glm::vec2& uv = {0, 0},
                  const glm::vec4& c = {1, 1, 1, 1}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
  }
  // Adds a triangle wound so that its front faces along `facing` (see the winding note in Mesh.h).
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& facing) {
    // The cross product gives the side the order a, b, c faces; if it points away from `facing`,
    // swapping two corners turns the triangle round. Only the sign of the dot product counts, so
    // `facing` need not be unit length. The positions must already be in the mesh, and a triangle
    // without area keeps its order.
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(n, facing) < 0) std::swap(b, c);
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
  }
  // a, b, c, d in order around the quad.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const glm::vec3& facing) {
    // Split along the diagonal from a to c. Each half is oriented on its own, so callers may list
    // the corners in either direction round the quad.
    Tri(a, b, c, facing);
    Tri(a, c, d, facing);
  }
  // A flat-shaded triangle with its own three vertices.
  void FlatTri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& facing,
               const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc) {
    // The normal is turned towards `facing` first and then handed to Tri as the reference, so
    // stored normal and winding agree.
    glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, facing) < 0) n = -n;
    const float len = glm::length(n);
    // A triangle with almost no area has no usable normal; the given direction stands in and
    // avoids a division by zero.
    n = len > 1e-12f ? n / len : glm::normalize(facing);
    const std::uint32_t ia = V(a, n, {0, 0}, ca), ib = V(b, n, {1, 0}, cb), ic = V(c, n, {0.5f, 1}, cc);
    Tri(ia, ib, ic, n);
  }
  // Projects from above: x and z from -halfSize to halfSize map to 0 to 1, so with 0.5 an x of
  // 0.25 becomes 0.75. It replaces the uvs passed to V and reads the positions, so it belongs
  // after the last change in x or z.
  void PlanarUvs(float halfSize) {
    for (size_t i = 0; i < m.positions.size(); ++i)
      m.uvs[i] = glm::vec2(m.positions[i].x, m.positions[i].z) / (2.0f * halfSize) + 0.5f;
  }
  // Moves the mesh up so that its lowest point is at y = 0 (objects rest on the ground).
  void RestOnGround() {
    float lo = 1e30f;
    for (const glm::vec3& p : m.positions) lo = std::min(lo, p.y);
    for (glm::vec3& p : m.positions) p.y -= lo;
  }
  // Has to be the last call: the bounds need the final positions, and the move takes the mesh out
  // of the builder.
  Mesh Done() {
    m.RecalculateBounds();
    return std::move(m);
  }
};

glm::vec4 Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

// A unit icosphere, faces wound outwards.
void Icosphere(Builder& b, int subdivisions) {
  // The golden ratio: the corners of three crossed rectangles with sides 2 and 2t are the 12
  // corners of an icosahedron. The builder must be empty, because the face indices below count
  // from 0.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<glm::vec3> verts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& v : verts) v = glm::normalize(v);
  std::vector<glm::uvec3> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                   {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    // Remembers the vertex made for each edge, so the two triangles beside an edge share one
    // midpoint. Without it the surface would fall into separate patches whose normals could not
    // blend. The map starts empty at each level, since the edges of the level before are gone.
    std::map<std::pair<unsigned, unsigned>, unsigned> mid;
    auto midpoint = [&](unsigned a, unsigned c) {
      // The sorted pair makes edge (a, c) and edge (c, a) the same key. It holds references to the
      // two parameters, which live as long as the lambda call.
      const auto key = std::minmax(a, c);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // Normalizing lifts the midpoint from the straight edge onto the unit sphere.
      verts.push_back(glm::normalize(verts[a] + verts[c]));
      const unsigned idx = static_cast<unsigned>(verts.size() - 1);
      mid.emplace(key, idx);
      return idx;
    };
    std::vector<glm::uvec3> next;
    next.reserve(faces.size() * 4);
    for (const auto& f : faces) {
      const unsigned ab = midpoint(f.x, f.y), bc = midpoint(f.y, f.z), ca = midpoint(f.z, f.x);
      // Three corner triangles and the middle one replace each face, so the count is 20 * 4^n: 20,
      // 80, 320, 1,280.
      next.push_back({f.x, ab, ca});
      next.push_back({f.y, bc, ab});
      next.push_back({f.z, ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }
  // On a unit sphere around the origin a point is its own normal. BuildRock and BuildBlob read
  // these positions as directions before they displace them.
  for (const auto& v : verts) b.V(v, v);
  // The sum of the corners points from the origin through the face, which is outwards, so the
  // order in the face table does not matter.
  for (const auto& f : faces) b.Tri(f.x, f.y, f.z, verts[f.x] + verts[f.y] + verts[f.z]);
}

// One step of an outline for Lathe: distance from the axis, height and vertex colour.
struct ProfilePoint {
  float r, y;
  glm::vec4 color;
};

// Revolves a profile (ordered from the axis outwards) around the y axis. The upper side of the
// profile faces out. `radiusScale(j, i)` bends ring i at step j for irregular outlines.
template <class ScaleFn>
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments, ScaleFn radiusScale) {
  // First vertex of each ring. It has to be stored because a point on the axis adds one vertex and
  // other points add one per segment.
  std::vector<std::uint32_t> ringStart;
  for (size_t i = 0; i < profile.size(); ++i) {
    const ProfilePoint& p = profile[i];
    ringStart.push_back(static_cast<std::uint32_t>(b.m.positions.size()));
    // A point on the axis becomes a single vertex, which closes the centre with a fan. Only the
    // first profile point may do this, as the faces below index the outer ring of each pair as a
    // full ring.
    if (p.r <= 0) {
      b.V({0, p.y, 0}, {0, 1, 0}, {0, 0}, p.color);
      continue;
    }
    for (int j = 0; j < segments; ++j) {
      const float a = kTau * static_cast<float>(j) / static_cast<float>(segments);
      const float r = p.r * radiusScale(j, static_cast<int>(i));
      b.V({r * std::cos(a), p.y, r * std::sin(a)}, {0, 1, 0}, {0, 0}, p.color);
    }
  }
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    // The step (dr, dy) turned by a quarter gives the facing (-dy, dr) in outward and upward
    // parts. A flat step faces up; in the vent, the step from (0.25, -0.05) to (0.34, 0.06) gives
    // -0.11 outwards and 0.09 up, so that wall faces the axis. Profiles listed from the rim
    // inwards would come out reversed.
    const float dr = profile[i + 1].r - profile[i].r, dy = profile[i + 1].y - profile[i].y;
    for (int j = 0; j < segments; ++j) {
      // The last segment joins back to the first column, so the ring closes without doubled
      // vertices.
      const int j1 = (j + 1) % segments;
      // Half a step further round, so the facing is taken at the middle of the segment.
      const float a = kTau * (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
      const glm::vec3 out(std::cos(a), 0, std::sin(a));
      const glm::vec3 facing = -dy * out + glm::vec3(0, dr, 0);
      const std::uint32_t o0 = ringStart[i + 1] + static_cast<std::uint32_t>(j);
      const std::uint32_t o1 = ringStart[i + 1] + static_cast<std::uint32_t>(j1);
      if (profile[i].r <= 0) {
        b.Tri(ringStart[i], o0, o1, facing);
      } else {
        const std::uint32_t i0 = ringStart[i] + static_cast<std::uint32_t>(j);
        const std::uint32_t i1 = ringStart[i] + static_cast<std::uint32_t>(j1);
        b.Quad(i0, i1, o1, o0, facing);
      }
    }
  }
  // Replaces the upright normals set above for the whole mesh, so hand-made normals have to be
  // added after this call.
  b.m.RecalculateNormals();
}

// ---- primitives ------------------------------------------------------------------------------

Mesh BuildCube(MeshParams&) {
  Builder b;
  const glm::vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each face gets its own four vertices, since shared corners could not hold three different
  // normals.
  for (const glm::vec3& n : axes) {
    // Any axis not parallel to n will do; otherwise the cross product below would be zero and the
    // face would collapse.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const std::uint32_t a = b.V(0.5f * (n - u - v), n, {0, 0});
    const std::uint32_t c1 = b.V(0.5f * (n + u - v), n, {1, 0});
    const std::uint32_t c2 = b.V(0.5f * (n + u + v), n, {1, 1});
    const std::uint32_t c3 = b.V(0.5f * (n - u + v), n, {0, 1});
    b.Quad(a, c1, c2, c3, n);
  }
  return b.Done();
}

Mesh BuildSphere(MeshParams& params) {
  const int seg = params.Integer("segments", 24, 4, 256);
  // Half as many rows as columns keeps the steps in latitude and longitude equal: 24 segments give
  // 12 rows of 15 degrees. The minimum of 4 segments leaves two rows, one fan at each pole.
  const int rings = std::max(seg / 2, 2);
  Builder b;
  for (int i = 0; i <= rings; ++i) {
    const float lat = kPi * static_cast<float>(i) / static_cast<float>(rings);
    for (int j = 0; j <= seg; ++j) {  // the seam column is doubled so uvs wrap cleanly
      const float lon = kTau * static_cast<float>(j) / static_cast<float>(seg);
      const glm::vec3 n(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
      b.V(0.5f * n, glm::normalize(n),
          {static_cast<float>(j) / static_cast<float>(seg), 1.0f - static_cast<float>(i) / static_cast<float>(rings)});
    }
  }
  // A row holds seg + 1 vertices because of the doubled seam column.
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (seg + 1) + j); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < seg; ++j) {
      // At the top a and c1 both lie on the pole, and at the bottom c2 and c3 do. Those rows
      // therefore emit just the one triangle that has an area.
      const std::uint32_t a = at(i, j), c1 = at(i, j + 1), c2 = at(i + 1, j + 1), c3 = at(i + 1, j);
      const glm::vec3 facing = b.m.positions[a] + b.m.positions[c1] + b.m.positions[c2] + b.m.positions[c3];
      if (i == 0)
        b.Tri(a, c2, c3, facing);  // the top row meets at the pole
      else if (i == rings - 1)
        b.Tri(a, c1, c2, facing);
      else
        b.Quad(a, c1, c2, c3, facing);
    }
  return b.Done();
}

Mesh BuildQuad(MeshParams&) {
  Builder b;
  const glm::vec3 n(0, 0, -1);
  const std::uint32_t a = b.V({-0.5f, -0.5f, 0}, n, {0, 0});
  const std::uint32_t c1 = b.V({0.5f, -0.5f, 0}, n, {1, 0});
  const std::uint32_t c2 = b.V({0.5f, 0.5f, 0}, n, {1, 1});
  const std::uint32_t c3 = b.V({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Quad(a, c1, c2, c3, n);
  return b.Done();
}

// ---- scenery ---------------------------------------------------------------------------------

Mesh BuildGround(MeshParams& params) {
  const float w = std::clamp(params.Number("w", 20.0f), 0.5f, 2000.0f);
  const float l = std::clamp(params.Number("l", 100.0f), 0.5f, 20000.0f);
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  const float depth = 0.5f;
  // Cells 2 units across and 1 along the flow: the strata run across the flow and need the
  // finer steps along it; every triangle costs a software rasteriser's front end the same.
  const int nx = std::clamp(static_cast<int>(std::ceil(w / 2.0f)), 1, 128);
  // One cell per unit of length up to 512; beyond that the cells stretch instead of growing in
  // number. The default length of 100 gives 100 rows.
  const int nz = std::clamp(static_cast<int>(std::ceil(l)), 1, 512);
  Builder b;
  for (int iz = 0; iz <= nz; ++iz)
    for (int ix = 0; ix <= nx; ++ix) {
      // The slab is centred in x but starts at z = 0 and runs to z = l.
      const float x = -w / 2 + w * static_cast<float>(ix) / static_cast<float>(nx);
      const float z = l * static_cast<float>(iz) / static_cast<float>(nz);
      // Strata: bands across the flow, bent by low-frequency noise, a second finer set of layers
      // and a little grain. The lighter layers are a touch warmer, like weathered basalt.
      const float bend = 2.5f * ValueNoise(seed, {x * 0.15f, 0.0f, z * 0.15f});
      // One band repeats after 2 pi / 0.7, about 9 units. The bend shifts the phase by at most 2.5
      // radians, so the bands waver but keep their order.
      const float band = 0.5f + 0.5f * std::sin(z * 0.7f + bend);
      const float fine = 0.5f + 0.5f * std::sin(z * 2.3f + 1.7f * bend + 0.8f * x * 0.2f);
      const float grain = Hash01(seed, ix, iz, 3) - 0.5f;
      const float layer = band * band * (3.0f - 2.0f * band);  // sharper edges between layers
      // The parts add up to between 0.715 and 0.975, so the colours stay below 1.
      const float shade = 0.74f + 0.16f * layer + 0.05f * fine + 0.05f * grain;
      // Shallow dents (never above y = 0, so whatever lies on the ground stays on top) give the
      // slab facets that catch the sun and the lava's light.
      const bool edge = ix == 0 || ix == nx || iz == 0 || iz == nz;
      // The border stays at y = 0 because the side walls start there; a dent in it would open a
      // gap. Inside, the deepest dent is 0.07, far above the underside at -0.5.
      const float dent = edge ? 0.0f : -0.07f * Hash01(seed, ix, iz, 5) * (0.4f + 0.6f * layer);
      b.V({x, dent, z}, {0, 1, 0}, {x / w + 0.5f, z / l},
          {shade * (0.97f + 0.03f * layer), shade * 0.96f, shade * (0.98f - 0.04f * layer), 1.0f});
    }
  auto top = [&](int ix, int iz) { return static_cast<std::uint32_t>(iz * (nx + 1) + ix); };
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) b.Quad(top(ix, iz), top(ix + 1, iz), top(ix + 1, iz + 1), top(ix, iz + 1), {0, 1, 0});
  b.m.RecalculateNormals();  // only the top exists so far: the dents shade, the sides keep their own
  // Sides and bottom as flat faces of their own.
  auto face = [&](glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 n, float shade) {
    const std::uint32_t a = b.V(p0, n, {0, 0}, Grey(shade)), c1 = b.V(p1, n, {1, 0}, Grey(shade));
    const std::uint32_t c2 = b.V(p2, n, {1, 1}, Grey(shade)), c3 = b.V(p3, n, {0, 1}, Grey(shade));
    b.Quad(a, c1, c2, c3, n);
  };
  const float x0 = -w / 2, x1 = w / 2, y0 = -depth;
  face({x0, 0, 0}, {x0, 0, l}, {x0, y0, l}, {x0, y0, 0}, {-1, 0, 0}, 0.6f);
  face({x1, 0, 0}, {x1, 0, l}, {x1, y0, l}, {x1, y0, 0}, {1, 0, 0}, 0.6f);
  face({x0, 0, 0}, {x1, 0, 0}, {x1, y0, 0}, {x0, y0, 0}, {0, 0, -1}, 0.6f);
  face({x0, 0, l}, {x1, 0, l}, {x1, y0, l}, {x0, y0, l}, {0, 0, 1}, 0.6f);
  face({x0, y0, 0}, {x1, y0, 0}, {x1, y0, l}, {x0, y0, l}, {0, -1, 0}, 0.5f);
  return b.Done();
}

Mesh BuildRock(MeshParams& params) {
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  const int detail = params.Integer("detail", 1, 0, 4);
  Builder b;
  // The vertices are unit directions at this point; the loop below turns each into a surface
  // point.
  Icosphere(b, detail);
  for (size_t i = 0; i < b.m.positions.size(); ++i) {
    const glm::vec3 d = b.m.positions[i];
    const float lumps = ValueNoise(seed, d * 1.7f + 11.0f);
    // A different seed gives a pattern unrelated to the lumps. Subtracting 0.5 lets the grit push
    // both inwards and outwards.
    const float grit = ValueNoise(seed + 1, d * 3.9f) - 0.5f;
    // Before flattening, the radius lies between 0.38 and 0.62: 0.5 times 0.82, plus up to 0.36,
    // plus or minus 0.06.
    glm::vec3 p = d * (0.5f * (0.82f + 0.36f * lumps + 0.12f * grit));
    p.y *= 0.72f;
    // Squeezes what lies below -0.2 to three tenths of its depth: -0.3 becomes -0.23. At -0.2 both
    // sides agree, so no step appears.
    if (p.y < -0.2f) p.y = -0.2f + (p.y + 0.2f) * 0.3f;  // a flatter underside to sit on
    b.m.positions[i] = p;
    const float shade = 0.82f + 0.18f * ValueNoise(seed + 2, d * 5.0f);
    b.m.colors[i] = {shade, shade * 0.99f, shade * 0.97f, 1.0f};
  }
  b.RestOnGround();
  // The displacement has made the sphere's normals wrong, so they are rebuilt from the moved
  // positions.
  b.m.RecalculateNormals();
  b.PlanarUvs(0.5f);
  return b.Done();
}

Mesh BuildBlob(MeshParams& params) {
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  // Subdivision of the sphere: 3 gives 1,280 triangles, 2 gives 320 (plenty for a small blob).
  const int detail = static_cast<int>(params.Integer("detail", 3, 1, 4));
  Builder b;
  Icosphere(b, detail);
  for (size_t i = 0; i < b.m.positions.size(); ++i) {
    const glm::vec3 d = b.m.positions[i];
    // A radius of 0.45 to 0.55 keeps the blob rounder than the rock, which varies more than twice
    // as much.
    glm::vec3 p = d * (0.5f * (0.9f + 0.2f * ValueNoise(seed, d * 1.3f + 5.0f)));
    p.y *= 0.8f;
    b.m.positions[i] = p;
    // Uses the direction on the sphere, not the displaced point, so t runs from 0 at the bottom to
    // 1 at the top whatever the noise does.
    const float t = 0.5f + 0.5f * d.y;  // brighter on top where the crust has not cooled
    b.m.colors[i] = {1.0f, 0.9f + 0.1f * t, 0.8f + 0.2f * t, 1.0f};
  }
  b.RestOnGround();
  b.m.RecalculateNormals();
  b.PlanarUvs(0.5f);
  return b.Done();
}

Mesh BuildSpike(MeshParams& params) {
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  const int count = params.Integer("count", 5, 1, 16);
  Builder b;
  // Base plate: dark centre, red rim.
  const int plateSeg = 16;
  // Slightly above zero, so the plate does not coincide with a ground surface at y = 0.
  const float plateY = 0.02f;
  const glm::vec4 dark(0.07f, 0.06f, 0.06f, 1.0f), rim(1.0f, 0.16f, 0.08f, 1.0f);
  const std::uint32_t centre = b.V({0, plateY, 0}, {0, 1, 0}, {0.5f, 0.5f}, dark);
  std::vector<std::uint32_t> inner, outer;
  for (int j = 0; j < plateSeg; ++j) {
    const float a = kTau * static_cast<float>(j) / plateSeg;
    const glm::vec3 dir(std::cos(a), 0, std::sin(a));
    inner.push_back(b.V(dir * 0.38f + glm::vec3(0, plateY, 0), {0, 1, 0}, {0, 0}, dark));
    outer.push_back(b.V(dir * 0.5f + glm::vec3(0, plateY, 0), {0, 1, 0}, {0, 0}, rim));
  }
  for (int j = 0; j < plateSeg; ++j) {
    const int k = (j + 1) % plateSeg;
    b.Tri(centre, inner[j], inner[k], {0, 1, 0});
    // The band between the two rings blends from dark to the rim colour, because the colours sit
    // on the vertices.
    b.Quad(inner[j], outer[j], outer[k], inner[k], {0, 1, 0});
  }
  // Spikes: six-sided cones, flat shaded, leaning outwards.
  const glm::vec4 foot(0.16f, 0.04f, 0.035f, 1.0f), tip(0.05f, 0.045f, 0.045f, 1.0f);
  const int sides = 6;
  for (int i = 0; i < count; ++i) {
    // Spike 0 keeps these values: upright, in the middle and the tallest. The others replace them
    // below.
    glm::vec3 base(0, plateY, 0), axis(0, 1, 0);
    float height = 0.95f, radius = 0.14f;
    if (i > 0) {
      // The outer spikes share the circle evenly, each shifted by at most 0.4 of a step so that
      // they cannot change places. With count = 5 there are four, 90 degrees apart and shifted by
      // up to 36.
      const float a = kTau * (static_cast<float>(i - 1) + 0.4f * Hash01(seed, i, 1)) / static_cast<float>(std::max(count - 1, 1));
      const glm::vec3 radial(std::cos(a), 0, std::sin(a));
      base += radial * (0.22f + 0.08f * Hash01(seed, i, 2));
      const float tilt = (12.0f + 10.0f * Hash01(seed, i, 3)) * kPi / 180.0f;
      // The two directions are perpendicular, so the axis has length 1 and height is the true
      // length along the spike.
      axis = std::sin(tilt) * radial + std::cos(tilt) * glm::vec3(0, 1, 0);
      height = 0.5f + 0.25f * Hash01(seed, i, 4);
      radius = 0.1f;
    }
    const glm::vec3 apex = base + axis * height;
    // A point inside the cone, a quarter of the way up its axis. The direction from it to the
    // middle of a side points outwards even when the spike leans.
    const glm::vec3 core = base + axis * (height * 0.25f);
    const float turn = kTau * Hash01(seed, i, 5);
    for (int s = 0; s < sides; ++s) {
      const float a0 = turn + kTau * static_cast<float>(s) / sides, a1 = turn + kTau * static_cast<float>(s + 1) / sides;
      // The foot is a level circle whatever the tilt, so it sits flush on the plate. The cone has
      // no base face.
      const glm::vec3 p0 = base + radius * glm::vec3(std::cos(a0), 0, std::sin(a0));
      const glm::vec3 p1 = base + radius * glm::vec3(std::cos(a1), 0, std::sin(a1));
      b.FlatTri(p0, p1, apex, (p0 + p1 + apex) / 3.0f - core, foot, foot, tip);
    }
  }
  // Replaces the uvs that FlatTri and the plate set, so plate and spikes share one projection from
  // above.
  b.PlanarUvs(0.5f);
  return b.Done();
}

Mesh BuildRing(MeshParams& params) {
  const int seg = params.Integer("segments", 32, 8, 256);
  const int minor = 12;
  // The tube's radius is taken off the major radius, so the outer edge lies at exactly 0.5.
  const float tube = 0.08f, major = 0.5f - tube;
  Builder b;
  for (int j = 0; j < seg; ++j) {
    const float a = kTau * static_cast<float>(j) / static_cast<float>(seg);
    const glm::vec3 out(std::cos(a), 0, std::sin(a));
    for (int k = 0; k < minor; ++k) {
      const float p = kTau * static_cast<float>(k) / minor;
      const glm::vec3 n = std::cos(p) * out + std::sin(p) * glm::vec3(0, 1, 0);
      b.V(out * major + n * tube, n, {static_cast<float>(j) / static_cast<float>(seg), static_cast<float>(k) / minor});
    }
  }
  // Both indices wrap, so the last segment joins the first and the tube closes on itself.
  auto at = [&](int j, int k) { return static_cast<std::uint32_t>((j % seg) * minor + (k % minor)); };
  for (int j = 0; j < seg; ++j)
    for (int k = 0; k < minor; ++k) {
      const std::uint32_t a = at(j, k), c1 = at(j + 1, k), c2 = at(j + 1, k + 1), c3 = at(j, k + 1);
      b.Quad(a, c1, c2, c3, b.m.normals[a] + b.m.normals[c1] + b.m.normals[c2] + b.m.normals[c3]);
    }
  return b.Done();
}

Mesh BuildCoin(MeshParams& params) {
  const int seg = params.Integer("segments", 24, 6, 256);
  const float r = 0.5f, half = 0.04f;
  Builder b;
  // The coin stands upright with its axis along z. Each side is a fan with its own vertices: the
  // centre at c, the rim at c + 1 to c + seg.
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? -half : half;
    const glm::vec3 n(0, 0, side == 0 ? -1.0f : 1.0f);
    const std::uint32_t c = b.V({0, 0, z}, n, {0.5f, 0.5f}, Grey(0.85f));
    for (int j = 0; j < seg; ++j) {
      const float a = kTau * static_cast<float>(j) / static_cast<float>(seg);
      b.V({r * std::cos(a), r * std::sin(a), z}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}, Grey(1.0f));
    }
    for (int j = 0; j < seg; ++j)
      b.Tri(c, c + 1 + static_cast<std::uint32_t>(j), c + 1 + static_cast<std::uint32_t>((j + 1) % seg), n);
  }
  // The edge repeats the rim positions with normals pointing outwards, which keeps the border
  // between side and edge sharp. Each step adds a pair, the vertex at -half and then the one at
  // +half, hence the factor 2 below.
  const std::uint32_t edge = static_cast<std::uint32_t>(b.m.positions.size());
  for (int j = 0; j < seg; ++j) {
    const float a = kTau * static_cast<float>(j) / static_cast<float>(seg);
    const glm::vec3 n(std::cos(a), std::sin(a), 0);
    b.V(n * r + glm::vec3(0, 0, -half), n, {static_cast<float>(j) / static_cast<float>(seg), 0}, Grey(0.9f));
    b.V(n * r + glm::vec3(0, 0, half), n, {static_cast<float>(j) / static_cast<float>(seg), 1}, Grey(0.9f));
  }
  for (int j = 0; j < seg; ++j) {
    const std::uint32_t a = edge + 2 * static_cast<std::uint32_t>(j), k = edge + 2 * static_cast<std::uint32_t>((j + 1) % seg);
    b.Quad(a, k, k + 1, a + 1, b.m.normals[a] + b.m.normals[k]);
  }
  return b.Done();
}

Mesh BuildVent(MeshParams& params) {
  const int seg = params.Integer("segments", 32, 8, 256);
  const std::vector<ProfilePoint> profile = {
      {0.00f, -0.06f, Grey(1.0f)},
      {0.25f, -0.05f, Grey(1.0f)},
      {0.34f, 0.06f, {0.95f, 0.6f, 0.3f, 1.0f}},  // hot lip
      {0.42f, 0.20f, Grey(0.2f)},                  // dark cone, so the bright core stands out
      {0.52f, 0.24f, Grey(0.13f)},
      {0.66f, 0.14f, Grey(0.1f)},
      {0.80f, 0.00f, Grey(0.08f)},
  };
  Builder b;
  // Moves the dark outer rings by up to 2.5 percent and leaves the glowing core round. The hash
  // seed is fixed, so vents with equal segment counts are identical.
  Lathe(b, profile, seg, [](int j, int i) { return i >= 3 ? 1.0f + 0.05f * (Hash01(7, j, i) - 0.5f) : 1.0f; });
  b.PlanarUvs(0.8f);
  return b.Done();
}

// A pool on the ground. `crust=1` makes a cold pool: a raised, jagged dark rim and a dark crust
// broken by a ring of glowing cracks, so it differs from a fresh pool (smooth, bright, slightly
// domed) by its outline as well as its colour.
Mesh BuildPool(MeshParams& params) {
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  const int seg = params.Integer("segments", 24, 6, 256);
  const bool crust = params.Integer("crust", 0, 0, 1) == 1;
  const float y = 0.01f;
  Builder b;
  // Must be the first vertex: `in` below counts on index 0 for the centre, followed by pairs of
  // inner point 1 + 2j and rim point 2 + 2j.
  const std::uint32_t centre = b.V({0, crust ? y + 0.02f : y + 0.04f, 0}, {0, 1, 0}, {0.5f, 0.5f}, Grey(crust ? 0.3f : 1.0f));
  for (int j = 0; j < seg; ++j) {
    const float a = kTau * static_cast<float>(j) / static_cast<float>(seg);
    // The outline varies between 0.39 and 0.54 from the centre and closes smoothly, since
    // CircleNoise repeats after a full turn.
    const float r = 0.5f * (0.78f + 0.3f * CircleNoise(seed, a));
    const glm::vec3 dir(std::cos(a), 0, std::sin(a));
    if (crust) {
      // Every other inner point is a glowing crack between dark plates; the rim stands up in teeth.
      const float crack = (j % 2 == 0) ? 0.75f : 0.18f;
      // Each tooth gets its own height between 0.05 and 0.12 above the base level, which makes the
      // rim jagged.
      const float rimH = 0.05f + 0.07f * Hash01(seed, j, 9);
      b.V(dir * (0.6f * r) + glm::vec3(0, y + 0.01f, 0), {0, 1, 0}, {0, 0}, {crack, crack * 0.85f, crack * 0.8f, 1.0f});
      b.V(dir * r + glm::vec3(0, y + rimH, 0), {0, 1, 0}, {0, 0}, Grey(0.08f));
    } else {
      b.V(dir * (0.55f * r) + glm::vec3(0, y + 0.02f, 0), {0, 1, 0}, {0, 0}, Grey(0.95f));
      b.V(dir * r + glm::vec3(0, y, 0), {0, 1, 0}, {0, 0}, Grey(0.7f));  // cooler, darker edge
    }
  }
  auto in = [&](int j) { return 1 + 2 * static_cast<std::uint32_t>(j % seg); };
  for (int j = 0; j < seg; ++j) {
    b.Tri(centre, in(j), in(j + 1), {0, 1, 0});
    b.Quad(in(j), in(j) + 1, in(j + 1) + 1, in(j + 1), {0, 1, 0});
  }
  // Normals are not rebuilt here, so the whole pool is lit as if level; the teeth show by outline
  // and colour.
  b.PlanarUvs(0.7f);
  return b.Done();
}

Mesh BuildIsland(MeshParams& params) {
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  const int seg = params.Integer("segments", 48, 12, 256);
  const std::vector<ProfilePoint> profile = {
      {0.00f, 1.15f, {1.0f, 0.35f, 0.05f, 1.0f}},   // molten crater floor
      {0.35f, 1.20f, {1.0f, 0.35f, 0.05f, 1.0f}},
      {0.50f, 1.45f, {0.35f, 0.12f, 0.08f, 1.0f}},  // inner wall lit by the lava
      {0.62f, 1.60f, {0.22f, 0.20f, 0.20f, 1.0f}},  // rim
      {1.20f, 1.05f, {0.24f, 0.21f, 0.21f, 1.0f}},
      {2.00f, 0.45f, {0.33f, 0.26f, 0.22f, 1.0f}},  // rusty lower slopes
      {2.60f, 0.10f, {0.46f, 0.40f, 0.33f, 1.0f}},  // dark volcanic beach
      {3.00f, -0.15f, {0.30f, 0.28f, 0.26f, 1.0f}},
  };
  Builder b;
  Lathe(b, profile, seg, [&](int j, int i) {
    if (i < 3) return 1.0f;  // the crater stays round
    const float a = kTau * static_cast<float>(j) / static_cast<float>(seg);
    // Samples the noise along a circle, so the outline meets itself after a full turn. The ring
    // index moves the sample by only 0.3, so neighbouring rings bulge in similar places. The
    // result changes the radius by at most 7 percent.
    const float n = ValueNoise(seed, {2.0f * std::cos(a) + 4.0f, 0.3f * static_cast<float>(i), 2.0f * std::sin(a) + 4.0f});
    return 1.0f + 0.14f * (n - 0.5f);
  });
  b.PlanarUvs(3.2f);
  return b.Done();
}

// ---- cracks ----------------------------------------------------------------------------------

// The centre line and opening of a crack: one row per step along z. Stretch k owns rows
// k*kRowsPerStretch ... (k+1)*kRowsPerStretch; the boundary rows are shared in shape but every
// stretch builds its own vertices for them, so closing one stretch never moves another.
constexpr int kRowsPerStretch = 4;

// x is the sideways offset of the centre line, width the full opening at ground level and depth
// the distance of the floor below it.
struct CrackRow {
  float x, z, width, depth;
};

struct CrackLayout {
  int stretches = 4;
  std::vector<CrackRow> rows;  // stretches * kRowsPerStretch + 1
};

// BuildCrack and BuildCrackMask both take their rows from here, so equal "shapes", "seed" and
// "width" values give a mask that follows its fissure exactly.
CrackLayout LayoutCrack(MeshParams& params) {
  CrackLayout out;
  out.stretches = params.Integer("shapes", 4, 1, 64);
  const unsigned seed = static_cast<unsigned>(params.Integer("seed", 0, 0, 1 << 30));
  const float maxWidth = std::clamp(params.Number("width", 0.16f), 0.01f, 2.0f);
  const int n = out.stretches * kRowsPerStretch;
  for (int g = 0; g <= n; ++g) {
    // The crack has length 1 along z. The default of 4 stretches gives 16 steps and 17 rows.
    const float z = static_cast<float>(g) / static_cast<float>(n);
    // A zigzag centre line with seeded amplitudes; both ends on the axis and pinched to a point.
    const float side = (g % 2) ? 1.0f : -1.0f;
    const float x = (g == 0 || g == n) ? 0.0f : side * maxWidth * (0.15f + 0.3f * Hash01(seed, g, 11));
    // The sine of a rounded pi can be slightly negative, and its root would be NaN, hence the max.
    // The root keeps the crack wide for longer: at a quarter of the length it gives 0.84 instead
    // of 0.71.
    const float taper = std::sqrt(std::max(std::sin(kPi * z), 0.0f));
    const float width = (g == 0 || g == n) ? 0.0f : maxWidth * taper * (0.65f + 0.35f * Hash01(seed, g, 12));
    // The depth follows the width, so the floor rises to ground level at the pinched ends.
    out.rows.push_back({x, z, width, 0.5f * width});
  }
  return out;
}

Mesh BuildCrack(MeshParams& params) {
  const CrackLayout layout = LayoutCrack(params);
  Builder b;
  const glm::vec4 rimColor(0.3f, 0.28f, 0.27f, 1.0f), coreColor(1.0f, 1.0f, 1.0f, 1.0f);
  std::vector<std::uint32_t> stretchStart;
  for (int k = 0; k < layout.stretches; ++k) {
    // Fifteen vertices per stretch, five rows of three. The fifth row has the same place as the
    // first row of the next stretch: row 4 is built by both stretch 0 and stretch 1.
    stretchStart.push_back(static_cast<std::uint32_t>(b.m.positions.size()));
    for (int j = 0; j <= kRowsPerStretch; ++j) {
      const CrackRow& r = layout.rows[static_cast<size_t>(k * kRowsPerStretch + j)];
      // The order left rim, floor, right rim is fixed: the faces and the blend shapes below find
      // vertices by it.
      b.V({r.x - r.width / 2, 0, r.z}, {0, 1, 0}, {0.0f, r.z}, rimColor);
      b.V({r.x, -r.depth, r.z}, {0, 1, 0}, {0.5f, r.z}, coreColor);
      b.V({r.x + r.width / 2, 0, r.z}, {0, 1, 0}, {1.0f, r.z}, rimColor);
    }
    const std::uint32_t s = stretchStart.back();
    for (int j = 0; j < kRowsPerStretch; ++j) {
      const std::uint32_t l0 = s + 3 * static_cast<std::uint32_t>(j), l1 = l0 + 3;
      b.Quad(l0, l1, l1 + 1, l0 + 1, {1, 1, 0});          // left wall faces up and across the gap
      b.Quad(l0 + 1, l1 + 1, l1 + 2, l0 + 2, {-1, 1, 0});  // right wall
    }
  }
  // Has to come before the blend shapes, whose normal deltas are measured from these normals.
  b.m.RecalculateNormals();
  const size_t perStretch = 3 * (kRowsPerStretch + 1);
  for (int k = 0; k < layout.stretches; ++k) {
    BlendShape shape;
    shape.name = "stretch" + std::to_string(k);
    // The deltas cover the whole mesh, and those outside this stretch stay zero, so the stretches
    // can close independently.
    shape.deltaPositions.assign(b.m.positions.size(), glm::vec3(0.0f));
    shape.deltaNormals.assign(b.m.positions.size(), glm::vec3(0.0f));
    for (size_t v = stretchStart[static_cast<size_t>(k)]; v < stretchStart[static_cast<size_t>(k)] + perStretch; ++v) {
      // Three vertices share a row, so the offset within the stretch divided by 3 gives the row:
      // offset 7 belongs to row 2.
      const CrackRow& r = layout.rows[static_cast<size_t>(k * kRowsPerStretch) + (v - stretchStart[static_cast<size_t>(k)]) / 3];
      // Shut: every vertex of the stretch meets on the centre line at ground level, facing up.
      shape.deltaPositions[v] = glm::vec3(r.x, 0, r.z) - b.m.positions[v];
      // A delta is target minus current value, so adding it in full lands exactly on the closed
      // shape.
      shape.deltaNormals[v] = glm::vec3(0, 1, 0) - b.m.normals[v];
    }
    b.m.blendShapes.push_back(std::move(shape));
  }
  return b.Done();
}

Mesh BuildCrackMask(MeshParams& params) {
  const CrackLayout layout = LayoutCrack(params);
  Builder b;
  // The strip reaches 0.8 of the width to each side where the fissure reaches 0.5: a width of 0.1
  // gives 0.08 against 0.05.
  const float y = 0.01f, spread = 0.8f;  // a little wider than the fissure so the glow spills over
  std::vector<std::uint32_t> stretchStart;
  for (int k = 0; k < layout.stretches; ++k) {
    stretchStart.push_back(static_cast<std::uint32_t>(b.m.positions.size()));
    for (int j = 0; j <= kRowsPerStretch; ++j) {
      const CrackRow& r = layout.rows[static_cast<size_t>(k * kRowsPerStretch + j)];
      // Alpha is 0 at both borders and 1 on the centre line, so the strip fades out sideways.
      b.V({r.x - spread * r.width, y, r.z}, {0, 1, 0}, {0.0f, r.z}, {1, 1, 1, 0});
      b.V({r.x, y, r.z}, {0, 1, 0}, {0.5f, r.z}, {1, 1, 1, 1});
      b.V({r.x + spread * r.width, y, r.z}, {0, 1, 0}, {1.0f, r.z}, {1, 1, 1, 0});
    }
    const std::uint32_t s = stretchStart.back();
    for (int j = 0; j < kRowsPerStretch; ++j) {
      const std::uint32_t l0 = s + 3 * static_cast<std::uint32_t>(j), l1 = l0 + 3;
      b.Quad(l0, l1, l1 + 1, l0 + 1, {0, 1, 0});
      b.Quad(l0 + 1, l1 + 1, l1 + 2, l0 + 2, {0, 1, 0});
    }
  }
  const size_t perStretch = 3 * (kRowsPerStretch + 1);
  for (int k = 0; k < layout.stretches; ++k) {
    BlendShape shape;
    // The same names as in BuildCrack, so the shape for one stretch can be matched by name in both
    // meshes.
    shape.name = "stretch" + std::to_string(k);
    shape.deltaPositions.assign(b.m.positions.size(), glm::vec3(0.0f));
    for (size_t v = stretchStart[static_cast<size_t>(k)]; v < stretchStart[static_cast<size_t>(k)] + perStretch; ++v) {
      const CrackRow& r = layout.rows[static_cast<size_t>(k * kRowsPerStretch) + (v - stretchStart[static_cast<size_t>(k)]) / 3];
      // Only x moves: the strip narrows to a line on the centre, keeping its height and its place
      // along z. The normals point up before and after, so no normal deltas are filled in.
      shape.deltaPositions[v] = glm::vec3(r.x - b.m.positions[v].x, 0, 0);
    }
    b.m.blendShapes.push_back(std::move(shape));
  }
  return b.Done();
}

struct NamedBuilder {
  std::string_view name;
  BuildFn build;
};
// Links the base part of a mesh name to its function. A new primitive can be found by name only
// once it has a row here.
constexpr NamedBuilder kBuilders[] = {
    {"cube", BuildCube},   {"sphere", BuildSphere}, {"quad", BuildQuad},   {"ground", BuildGround},
    {"rock", BuildRock},   {"blob", BuildBlob},     {"spike", BuildSpike}, {"ring", BuildRing},
    {"coin", BuildCoin},   {"vent", BuildVent},     {"pool", BuildPool},   {"island", BuildIsland},
    {"crack", BuildCrack}, {"crack_mask", BuildCrackMask},
};

}  // namespace

// Compares the whole name, case included, and returns null for an unknown one, so the caller has
// to test the result before calling it.
BuildFn FindBuilder(std::string_view base) {
  for (const NamedBuilder& b : kBuilders)
    if (b.name == base) return b.build;
  return nullptr;
}

}  // namespace engine::meshgen
