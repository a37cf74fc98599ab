// Procedural meshes: every named mesh is well formed and wound outwards, parameters and the
// cache, and the crack's blend shapes each close exactly one stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {
const char* kNames[] = {"cube",   "sphere",          "sphere:segments=7", "quad",       "ground",
                        "ground:w=6,l=30,seed=4",    "rock",              "rock:seed=9,detail=1",
                        "blob",   "spike",           "spike:count=1",     "spike:count=9,seed=3",
                        "ring",   "coin",            "vent",              "pool",       "pool:seed=5,segments=40",
                        "island", "island:seed=2",   "crack",             "crack:shapes=7,seed=3",
                        "crack_mask",                "crack_mask:shapes=7,seed=3"};

// Triangles whose vertex normals point against the face: a flipped winding or a bad normal.
int FacesAgainstNormals(const Mesh& m) {
  int bad = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::length(face) < 1e-7f) continue;  // zero-area (the crack's pinched tips)
    if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) ++bad;
  }
  return bad;
}
}  // namespace

TEST(ProceduralMesh, EveryNamedMeshIsWellFormed) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const Mesh* m = ProceduralMesh(name);
    ASSERT_NE(m, nullptr);
    std::string why;
    EXPECT_TRUE(m->Validate(&why)) << why;
    EXPECT_GT(m->TriangleCount(), 0u);
    EXPECT_EQ(m->name, name);
    EXPECT_EQ(FacesAgainstNormals(*m), 0);
    for (const glm::vec4& c : m->colors)
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(c[i] >= 0.0f && c[i] <= 1.0f);
  }
}

TEST(ProceduralMesh, ValidateNamesTheFault) {
  Mesh m = *ProceduralMesh("quad");
  std::string why;
  m.indices.push_back(99);
  m.indices.push_back(0);
  m.indices.push_back(1);
  EXPECT_FALSE(m.Validate(&why));
  EXPECT_NE(why.find("out of range"), std::string::npos) << why;
  m = *ProceduralMesh("quad");
  m.normals[2] *= 2.0f;
  EXPECT_FALSE(m.Validate(&why));
  EXPECT_NE(why.find("normal 2"), std::string::npos) << why;
  m = *ProceduralMesh("quad");
  m.positions[0].x = 5.0f;  // bounds not recomputed
  EXPECT_FALSE(m.Validate(&why));
  EXPECT_NE(why.find("outside the bounds"), std::string::npos) << why;
}

TEST(ProceduralMesh, IsBuiltOnceAndParametersChangeIt) {
  const Mesh* a = ProceduralMesh("rock:seed=1");
  EXPECT_EQ(ProceduralMesh("rock:seed=1"), a);
  const Mesh* b = ProceduralMesh("rock:seed=2");
  ASSERT_NE(b, a);
  ASSERT_EQ(a->positions.size(), b->positions.size());
  EXPECT_NE(a->positions, b->positions);

  const Mesh* ground = ProceduralMesh("ground:w=8,l=40");
  EXPECT_NEAR(ground->bounds.Size().x, 8.0f, 1e-4f);
  EXPECT_NEAR(ground->bounds.Size().z, 40.0f, 1e-4f);
  EXPECT_NEAR(ground->bounds.max.y, 0.0f, 1e-6f);
  // Strata: the top is not one flat colour, but only faintly varied.
  float lo = 1, hi = 0;
  for (size_t i = 0; i < ground->positions.size(); ++i)
    if (ground->positions[i].y == 0.0f && ground->normals[i].y > 0.5f) {  // the top, not the sides
      lo = std::min(lo, ground->colors[i].r);
      hi = std::max(hi, ground->colors[i].r);
    }
  EXPECT_GT(hi - lo, 0.03f);
  EXPECT_LT(hi - lo, 0.3f);
  // Objects that stand on the ground rest on y = 0.
  for (const char* name : {"rock", "blob"}) EXPECT_NEAR(ProceduralMesh(name)->bounds.min.y, 0.0f, 1e-5f) << name;
}

TEST(ProceduralMesh, BuildingDoesNotDrawFromTheRandomSource) {
  Random::Seed(5);
  const std::uint32_t expected = Random::NextU32();
  Random::Seed(5);
  ProceduralMesh("rock:seed=77");
  ProceduralMesh("island:seed=77");
  EXPECT_EQ(Random::NextU32(), expected);
}

TEST(ProceduralMesh, UnknownNamesAndKeysAreReported) {
  CaptureSink sink;
  EXPECT_EQ(ProceduralMesh("boulder"), nullptr);
  EXPECT_EQ(ProceduralMesh("boulder"), nullptr);
  EXPECT_EQ(sink.Count("no mesh named 'boulder'"), 1);
  EXPECT_NE(ProceduralMesh("cube:size=3"), nullptr);
  EXPECT_EQ(sink.Count("unknown parameter 'size'"), 1);
  EXPECT_NE(ProceduralMesh("sphere:segments=abc"), nullptr);  // falls back to the defaults
  EXPECT_EQ(sink.Count("has no number"), 1);
}

TEST(ProceduralMesh, RegisteredMeshesAreFoundByName) {
  Mesh tri;
  tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tri.normals.assign(3, {0, 0, 1});
  tri.indices = {0, 1, 2};
  const Mesh* m = RegisterMesh("test_triangle", tri);
  EXPECT_EQ(ProceduralMesh("test_triangle"), m);
  EXPECT_EQ(m->bounds.max, glm::vec3(1, 1, 0));
  tri.positions[1].x = 3.0f;
  EXPECT_EQ(RegisterMesh("test_triangle", tri), m);  // same pointer, new contents
  EXPECT_EQ(m->bounds.max.x, 3.0f);
  EXPECT_GT(m->revision, 0u);
}

// ---- cracks ----------------------------------------------------------------------------------

namespace {
// The stretch a vertex belongs to, from its z (boundary rows belong to both neighbours).
bool InStretch(float z, int k, int shapes) {
  const float lo = static_cast<float>(k) / shapes, hi = static_cast<float>(k + 1) / shapes;
  return z >= lo - 1e-5f && z <= hi + 1e-5f;
}
}  // namespace

TEST(CrackMesh, HasOneShapePerStretchAndEachClosesOnlyItsOwn) {
  for (const int shapes : {1, 3, 6}) {
    for (const char* base : {"crack", "crack_mask"}) {
      const std::string name = std::string(base) + ":shapes=" + std::to_string(shapes) + ",seed=11";
      SCOPED_TRACE(name);
      const Mesh* m = ProceduralMesh(name);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(m->blendShapes.size(), static_cast<size_t>(shapes));
      // The base mesh is open: the fissure has width away from its tips.
      EXPECT_GT(m->bounds.Size().x, 0.02f);
      EXPECT_NEAR(m->bounds.min.z, 0.0f, 1e-6f);
      EXPECT_NEAR(m->bounds.max.z, 1.0f, 1e-6f);
      for (int k = 0; k < shapes; ++k) {
        const BlendShape& s = m->blendShapes[static_cast<size_t>(k)];
        int moved = 0;
        for (size_t v = 0; v < m->positions.size(); ++v) {
          if (s.deltaPositions[v] == glm::vec3(0.0f) && (s.deltaNormals.empty() || s.deltaNormals[v] == glm::vec3(0.0f)))
            continue;
          ++moved;
          EXPECT_TRUE(InStretch(m->positions[v].z, k, shapes)) << "shape " << k << " moves vertex " << v;
          EXPECT_EQ(s.deltaPositions[v].z, 0.0f);  // closing squeezes across, never along
        }
        EXPECT_GT(moved, 0) << "shape " << k;
      }
    }
  }
}

TEST(CrackMesh, MaskMatchesTheCrackItGlowsOver) {
  const Mesh* crack = ProceduralMesh("crack:shapes=5,seed=2");
  const Mesh* mask = ProceduralMesh("crack_mask:shapes=5,seed=2");
  ASSERT_EQ(crack->blendShapes.size(), mask->blendShapes.size());
  // Same centre line row for row: the mask's middle column sits over the fissure's bottom.
  ASSERT_EQ(crack->positions.size(), mask->positions.size());
  for (size_t v = 1; v < crack->positions.size(); v += 3) {
    EXPECT_FLOAT_EQ(crack->positions[v].x, mask->positions[v].x);
    EXPECT_FLOAT_EQ(crack->positions[v].z, mask->positions[v].z);
  }
  EXPECT_GE(mask->bounds.Size().x, crack->bounds.Size().x);  // the glow spills over the edges
  EXPECT_GT(mask->bounds.min.y, 0.0f);                       // above the ground, no z-fighting
}
