// The GL ES renderer drawn headless and read back: passes, blending, glow, meshes and handles.
#include <algorithm>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "tests/support/DemoScene.h"
#include "render_helpers.h"

namespace rendertest {
namespace {

using engine::MaterialKind;
using engine::MaterialParams;
using engine::MeshData;
using engine::RenderList;

// Draws small scenes through the shared fixture and judges them by the pixels read back, the
// renderer's counts or its log. A test usually starts from Empty, which sizes the target and
// returns a list with this clear colour and a camera on the -z axis; it then adds draws, calls
// Draw and probes a few pixels. The renderer outlives each test, so meshes are destroyed at the
// end. The two tests that create their own context must make the shared one current again before
// they leave.
const glm::vec4 kClear(0.2f, 0.4f, 0.6f, 1.0f);
// The same colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153.
const glm::ivec4 kClearPx(51, 102, 153, 255);

class RendererTest : public RenderTest {
 protected:
  RenderList Empty(int w, int h) {
    Size(w, h);
    RenderList list;
    list.camera.clearColor = kClear;
    LookAt(list, {0.0f, 0.0f, -3.0f}, static_cast<float>(w) / static_cast<float>(h));
    return list;
  }
  // A quad in the xy plane facing -z (towards a camera on the -z axis).
  static MeshData Quad(float half, const glm::vec4& color = glm::vec4(1.0f)) {
    MeshData m;
    m.positions = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
    m.normals.assign(4, glm::vec3(0, 0, -1));
    m.colors.assign(4, color);
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
  }
  // A glowing emissive material, the look of lava.
  static MaterialParams Hot(const glm::vec4& color, float glow) {
    MaterialParams m;
    m.kind = MaterialKind::Emissive;
    m.color = color;
    m.glow = glow;
    return m;
  }
  // Where a world point lands on screen, in pixels from the lower left.
  static glm::ivec2 ToPixel(const RenderList& list, const glm::vec3& p, int w, int h) {
    const glm::vec4 clip = list.camera.proj * list.camera.view * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(w)),
            static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(h))};
  }
  static int CountDifferent(const Frame& f, const glm::ivec4& from, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!f.Near(x, y, from, 6)) ++n;
    return n;
  }
};

TEST_F(RendererTest, FrameWithOnlyTheClearColourIsUniform) {
  RenderList list = Empty(64, 48);
  const Frame f = Draw(list);
  // Fatal on purpose: the loop below indexes the buffer without range checks.
  ASSERT_EQ(f.rgba.size(), 64u * 48u * 4u);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) ASSERT_TRUE(f.Near(x, y, kClearPx, 1)) << f.Describe(x, y);
}

TEST_F(RendererTest, LitCubeCoversTheCentreAndLeavesTheCornersClear) {
  RenderList list = Empty(96, 96);
  LookAt(list, {1.5f, 1.5f, -2.5f}, 1.0f);
  const engine::MeshId cube = demo::UploadProcedural(*renderer_, "cube");
  ASSERT_NE(cube, engine::kNoMesh);
  MaterialParams lit;
  lit.color = {0.8f, 0.8f, 0.8f, 1.0f};
  list.AddMesh(cube, glm::mat4(1.0f), lit);
  const Frame f = Draw(list);
  const glm::ivec2 centre = ToPixel(list, glm::vec3(0.0f), 96, 96);
  EXPECT_FALSE(f.Near(centre.x, centre.y, kClearPx, 10)) << f.Describe(centre.x, centre.y);
  for (const glm::ivec2 c : {glm::ivec2(1, 1), glm::ivec2(94, 1), glm::ivec2(1, 94), glm::ivec2(94, 94)})
    EXPECT_TRUE(f.Near(c.x, c.y, kClearPx, 1)) << f.Describe(c.x, c.y);
  // With the sun straight overhead the top face is much brighter than a side face.
  list.light.direction = {0.0f, -1.0f, 0.0f};
  const Frame lit2 = Draw(list);
  const glm::ivec2 top = ToPixel(list, {0.0f, 0.5f, 0.0f}, 96, 96);
  const glm::ivec2 side = ToPixel(list, {0.0f, 0.0f, -0.5f}, 96, 96);
  EXPECT_GT(lit2.At(top.x, top.y).r, lit2.At(side.x, side.y).r + 60)
      << lit2.Describe(top.x, top.y) << " vs " << lit2.Describe(side.x, side.y);
  renderer_->DestroyMesh(cube);
}

TEST_F(RendererTest, NearerOpaqueMeshHidesFartherOneWhateverTheListOrder) {
  RenderList list = Empty(64, 64);
  const engine::MeshId quad = renderer_->CreateMesh(Quad(0.5f));
  MaterialParams red, green;
  red.kind = green.kind = MaterialKind::Unlit;
  red.color = {1, 0, 0, 1};
  green.color = {0, 1, 0, 1};
  list.AddMesh(quad, glm::translate(glm::mat4(1.0f), {0, 0, -1.0f}), red);   // nearer
  list.AddMesh(quad, glm::translate(glm::mat4(1.0f), {0, 0, 1.0f}), green);  // farther
  Frame f = Draw(list);
  EXPECT_TRUE(f.Near(32, 32, {255, 0, 0, 255}));
  // The quads are 2 and 4 units from the camera. With the farther one now first in the list, red
  // must still win, so the result cannot come from the order of adding.
  std::swap(list.meshes[0], list.meshes[1]);
  f = Draw(list);
  EXPECT_TRUE(f.Near(32, 32, {255, 0, 0, 255}));
  renderer_->DestroyMesh(quad);
}

TEST_F(RendererTest, TransparentMeshBlendsOverWhatIsBehind) {
  RenderList list = Empty(64, 64);
  const engine::MeshId quad = renderer_->CreateMesh(Quad(0.6f));
  MaterialParams glass;
  glass.kind = MaterialKind::Unlit;
  // The alpha of 0.5 is what makes this mesh transparent; its kind is the same Unlit that the
  // opaque tests use.
  glass.color = {1, 0, 0, 0.5f};
  list.AddMesh(quad, glm::mat4(1.0f), glass);
  const Frame f = Draw(list);
  // Half red over the clear colour; the target's alpha stays opaque.
  EXPECT_TRUE(f.Near(32, 32, {(255 + 51) / 2, 102 / 2, 153 / 2, 255}, 3));
  renderer_->DestroyMesh(quad);
}

TEST_F(RendererTest, AdditiveParticlesBrightenAndStack) {
  RenderList list = Empty(64, 64);
  MaterialParams add;
  add.kind = MaterialKind::Additive;
  const glm::vec3 right(-1, 0, 0), up(0, 1, 0);  // camera on -z looking at +z
  list.AddBillboard({0, 0, 0}, right, up, 1.0f, {0.3f, 0.2f, 0.1f, 1.0f}, add,
                    engine::DynamicShape::Solid);
  Frame one = Draw(list);
  const glm::ivec4 a = one.At(32, 32);
  // The colour is added to the clear colour: 0.3 * 255 is about 77, 0.2 * 255 is 51 and 0.1 * 255
  // is about 26. The tolerance covers rounding.
  EXPECT_NEAR(a.r, 51 + 77, 3);
  EXPECT_NEAR(a.g, 102 + 51, 3);
  EXPECT_NEAR(a.b, 153 + 26, 3);
  list.AddBillboard({0, 0, 0.1f}, right, up, 1.0f, {0.3f, 0.2f, 0.1f, 1.0f}, add,
                    engine::DynamicShape::Solid);
  Frame two = Draw(list);
  // The second quad lies 0.1 behind the first, yet both must count: another 77 or so is added, and
  // neither may hide the other.
  EXPECT_GT(two.At(32, 32).r, a.r + 60);
  // A soft disc is brightest in its middle and fades to nothing at its rim.
  list.Clear();
  // Clear drops the draws but has to leave the camera and clear colour alone, because the last
  // check of this test still expects kClearPx.
  list.AddBillboard({0, 0, 0}, right, up, 1.0f, {0.6f, 0.6f, 0.6f, 1.0f}, add,
                    engine::DynamicShape::SoftDisc);
  Frame soft = Draw(list);
  // In the middle the disc adds nearly its full 0.6 * 255 = 153 to the 51 already there.
  EXPECT_GT(soft.At(32, 32).r, 51 + 140);
  EXPECT_LT(soft.At(32, 32).r - soft.At(32 + 16, 32).r, 255);
  // The disc's radius is about 18 pixels: 1 / (3 * tan 30) of the half height of 32. A probe 14
  // pixels out is therefore still on the disc but well into its fade.
  EXPECT_GT(soft.At(32, 32).r, soft.At(32 + 14, 32).r + 40);
  EXPECT_TRUE(soft.Near(2, 2, kClearPx, 1));
}

TEST_F(RendererTest, SoftShapesFadeTheirEdgesEvenWithAnOpaqueMaterial) {
  RenderList list = Empty(64, 64);
  MaterialParams flat;
  flat.kind = MaterialKind::Unlit;  // neither transparent nor additive
  // The shape alone has to bring in blending here, since nothing in the material asks for it.
  list.AddBillboard({0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 1.0f, {1, 1, 1, 1}, flat,
                    engine::DynamicShape::SoftDisc);
  const Frame f = Draw(list);
  EXPECT_GT(f.At(32, 32).r, 200);
  // The quad's corner lies outside the disc: it must show the clear colour, not white.
  const int corner = 32 + 16;  // the quad spans about +-18 pixels
  // The probe is 16 pixels out on both axes, inside the quad, but about 22.6 pixels from the
  // centre along the diagonal and so beyond the disc's radius of about 18.
  EXPECT_TRUE(f.Near(corner, corner, kClearPx, 2)) << f.Describe(corner, corner);
}

TEST_F(RendererTest, GlowSpreadsAHaloAroundGlowingMaterialsOnly) {
  RenderList list = Empty(128, 128);
  list.camera.clearColor = {0, 0, 0, 1};
  const engine::MeshId quad = renderer_->CreateMesh(Quad(0.15f));
  list.AddMesh(quad, glm::mat4(1.0f), Hot({1.0f, 0.5f, 0.1f, 1.0f}, 0.0f));
  const Frame dull = Draw(list);
  list.meshes[0].material.glow = 1.0f;
  const Frame glowing = Draw(list);
  // The quad spans about 12 pixels across the middle; look 4 pixels beyond its edge.
  const int outside = 64 + 10;
  EXPECT_TRUE(dull.Near(outside, 64, {0, 0, 0, 255}, 1));
  EXPECT_GT(glowing.At(outside, 64).r, 10) << glowing.Describe(outside, 64);
  EXPECT_GT(glowing.At(outside, 64).r, glowing.At(outside, 64).b);
  EXPECT_TRUE(glowing.Near(2, 2, {0, 0, 0, 255}, 2));
  // Switching glow off in the list turns the halo off.
  list.glow.enabled = false;
  const Frame off = Draw(list);
  EXPECT_TRUE(off.Near(outside, 64, {0, 0, 0, 255}, 1));
  renderer_->DestroyMesh(quad);
}

TEST_F(RendererTest, CopiesOfOneMeshKeepTheirOwnPlaceColourAndFacing) {
  RenderList list = Empty(96, 96);
  LookAt(list, {0.0f, 0.0f, -6.0f}, 1.0f);
  const engine::MeshId cube = demo::UploadProcedural(*renderer_, "cube");
  MaterialParams red, green;
  red.kind = green.kind = MaterialKind::Unlit;
  red.color = {1, 0, 0, 1};
  green.color = {0, 1, 0, 1};
  // A 3 x 3 grid, colours alternating; the middle column is mirrored, which turns its
  // triangles' winding round on screen and must not cull their front faces away.
  std::vector<glm::vec3> at;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      glm::mat4 m = glm::translate(glm::mat4(1.0f), {1.5f * static_cast<float>(x), 1.5f * static_cast<float>(y), 0});
      m = glm::scale(m, glm::vec3(x == 0 ? -0.6f : 0.6f, 0.6f, 0.6f));  // 0.6 across
      list.AddMesh(cube, m, (x + y) % 2 == 0 ? red : green);
      at.push_back(glm::vec3(m[3]));
    }
  const Frame f = Draw(list);
  for (std::size_t i = 0; i < at.size(); ++i) {
    const glm::ivec2 p = ToPixel(list, at[i] - glm::vec3(0, 0, 0.3f), 96, 96);
    const glm::ivec4 want = list.meshes[i].material == red ? glm::ivec4(255, 0, 0, 255) : glm::ivec4(0, 255, 0, 255);
    EXPECT_TRUE(f.Near(p.x, p.y, want, 2)) << "copy " << i << ": " << f.Describe(p.x, p.y);
  }
  EXPECT_EQ(renderer_->LastStats().meshesDrawn, 9);
  renderer_->DestroyMesh(cube);
}

TEST_F(RendererTest, MeshesOutsideTheViewAreSkippedAndOnesAcrossItsEdgeAreDrawn) {
  RenderList list = Empty(64, 64);
  const engine::MeshId quad = renderer_->CreateMesh(Quad(0.5f));
  MaterialParams white;
  white.kind = MaterialKind::Unlit;
  list.AddMesh(quad, glm::translate(glm::mat4(1.0f), {0, 0, -5.0f}), white);  // behind the camera
  list.AddMesh(quad, glm::translate(glm::mat4(1.0f), {40.0f, 0, 0}), white);  // far off to the side
  // Half across the screen's left edge (world +x is screen left for this camera).
  list.AddMesh(quad, glm::translate(glm::mat4(1.0f), {1.73f, 0, 0}), white);
  const Frame f = Draw(list);
  // The counts belong to the latest Draw. The two quads that cannot be seen are culled, and the
  // one across the edge must not be.
  EXPECT_EQ(renderer_->LastStats().meshesCulled, 2);
  EXPECT_EQ(renderer_->LastStats().meshesDrawn, 1);
  EXPECT_TRUE(f.Near(1, 32, {255, 255, 255, 255}, 2)) << f.Describe(1, 32);
  EXPECT_TRUE(f.Near(32, 32, kClearPx, 1));
  renderer_->DestroyMesh(quad);
}

TEST_F(RendererTest, LongMeshDrawsOnlyTheStretchesInViewAndFollowsUpdates) {
  // A strip from far behind the camera to far ahead: 4,000 triangles, mostly out of view.
  const auto strip = [](float x) {
    MeshData m;
    // 1,001 rows of two vertices, one unit apart from z = -500 to 500, make 1,000 segments of four
    // triangles each.
    for (int i = 0; i <= 1000; ++i) {
      const float z = -500.0f + static_cast<float>(i);
      for (float side : {-0.4f, 0.4f}) {
        m.positions.push_back({x + side, -0.5f, z});
        m.normals.push_back({0, 1, 0});
      }
    }
    for (std::uint32_t i = 0; i < 1000; ++i) {
      // The segment's near row is a and a + 1, its far row a + 2 and a + 3.
      const std::uint32_t a = 2 * i;
      for (std::uint32_t k : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) m.indices.push_back(k);
      for (std::uint32_t k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) m.indices.push_back(k);  // both faces
    }
    return m;
  };
  RenderList list = Empty(64, 64);
  LookAt(list, {0.0f, 1.0f, -3.0f}, 1.0f);
  const engine::MeshId id = renderer_->CreateMesh(strip(0.0f));
  MaterialParams white;
  white.kind = MaterialKind::Unlit;
  list.AddMesh(id, glm::mat4(1.0f), white);
  Frame f = Draw(list);
  const glm::ivec2 ahead = ToPixel(list, {0.0f, -0.5f, 2.0f}, 64, 64);
  EXPECT_TRUE(f.Near(ahead.x, ahead.y, {255, 255, 255, 255}, 2)) << f.Describe(ahead.x, ahead.y);
  EXPECT_GT(renderer_->LastStats().triangles, 0);
  // Leaving out just the part behind the camera would still draw about 503 segments, or 2,012
  // triangles. To get below 2,000 the part past the far plane, 100 units ahead, has to go as well.
  EXPECT_LT(renderer_->LastStats().triangles, 4000 / 2);
  // Moved off to the side by an update, the strip's stretches move with it.
  ASSERT_TRUE(renderer_->UpdateMesh(id, strip(30.0f)));
  f = Draw(list);
  EXPECT_TRUE(f.Near(ahead.x, ahead.y, kClearPx, 1)) << f.Describe(ahead.x, ahead.y);
  renderer_->DestroyMesh(id);
}

TEST_F(RendererTest, VignetteDarkensOnlyTheEdgesAndTheHaloCrossesIntoNeighbouringTiles) {
  RenderList list = Empty(256, 256);
  list.camera.clearColor = {0.5f, 0.5f, 0.5f, 1.0f};
  list.glow.vignette = 0.6f;
  Frame f = Draw(list);
  EXPECT_TRUE(f.Near(128, 128, {128, 128, 128, 255}, 1)) << f.Describe(128, 128);
  EXPECT_LT(f.At(2, 2).r, 100) << f.Describe(2, 2);
  EXPECT_LT(f.At(253, 128).r, f.At(128, 128).r);  // the vignette is round, the frame square
  // A small glowing quad just left of a tile edge (tiles are 32 pixels; 64 is an edge): its
  // halo must reach as far into the next tile as into its own.
  list.glow.vignette = 0.0f;
  list.camera.clearColor = {0, 0, 0, 1};
  const engine::MeshId quad = renderer_->CreateMesh(Quad(0.04f));
  list.AddMesh(quad, glm::mat4(1.0f), Hot({1.0f, 0.6f, 0.2f, 1.0f}, 1.0f));
  // Put it at pixel x = 60 on the middle row (world +x is screen left).
  const glm::ivec2 mid = ToPixel(list, {0, 0, 0}, 256, 256);
  const glm::ivec2 one = ToPixel(list, {-0.1f, 0, 0}, 256, 256);
  const float perPixel = 0.1f / static_cast<float>(one.x - mid.x);
  list.meshes[0].model = glm::translate(glm::mat4(1.0f), {-perPixel * static_cast<float>(60 - mid.x), 0, 0});
  f = Draw(list);
  // Where the quad landed: the middle of the saturated run on its row.
  int lo = -1, hi = -1;
  for (int x = 0; x < 256; ++x)
    if (f.At(x, mid.y).r == 255) hi = x, lo = lo < 0 ? x : lo;
  ASSERT_GE(lo, 0);
  const int centre = (lo + hi) / 2;
  ASSERT_LT(centre, 64);
  ASSERT_GT(centre + 16, 64);
  const int left = f.At(centre - 16, mid.y).r, right = f.At(centre + 16, mid.y).r;
  EXPECT_GT(left, 8) << f.Describe(centre - 16, mid.y);
  EXPECT_NEAR(right, left, 3) << f.Describe(centre + 16, mid.y);
  EXPECT_TRUE(f.Near(200, mid.y, {0, 0, 0, 255}, 1)) << f.Describe(200, mid.y);
  renderer_->DestroyMesh(quad);
  // Round on a frame that is not square too: as dark 60 pixels beside the middle as above it.
  RenderList wide = Empty(256, 128);
  wide.camera.clearColor = {0.5f, 0.5f, 0.5f, 1.0f};
  wide.glow.vignette = 1.0f;
  const Frame w = Draw(wide);
  EXPECT_LT(w.At(128 + 60, 64).r, w.At(128, 64).r - 3) << w.Describe(128 + 60, 64);
  EXPECT_NEAR(w.At(128 + 60, 64).r, w.At(128, 64 + 60).r, 1) << w.Describe(128, 64 + 60);
}

// The vignette darkens what lies beneath the halo and the halo is added on top, the same light
// in the middle of the screen (where the vignette leaves the frame as it is) as in a corner
// (where it darkens).
TEST_F(RendererTest, HaloAddsTheSameLightWhereTheVignetteDarkensAndWhereItDoesNot) {
  RenderList list = Empty(256, 256);
  list.camera.clearColor = {0.3f, 0.3f, 0.3f, 1.0f};
  const engine::MeshId quad = renderer_->CreateMesh(Quad(0.04f));
  const MaterialParams hot = Hot({1.0f, 0.6f, 0.2f, 1.0f}, 1.0f);
  struct Case {
    const char* where;
    glm::vec3 at;  // world position of the quad
    bool darkened;
  } const cases[] = {{"middle", {0.0f, 0.0f, 0.0f}, false}, {"corner", {1.35f, -1.35f, 0.0f}, true}};
  for (const Case& c : cases) {
    const glm::ivec2 centre = ToPixel(list, c.at, 256, 256);
    Frame frames[2][2];  // [vignette on][quad drawn]
    for (int vignette : {0, 1}) {
      list.glow.vignette = vignette ? 0.8f : 0.0f;
      list.meshes.clear();
      frames[vignette][0] = Draw(list);
      list.AddMesh(quad, glm::translate(glm::mat4(1.0f), c.at), hot);
      frames[vignette][1] = Draw(list);
    }
    // Beside the quad, inside its halo, on each side.
    for (const glm::ivec2 d : {glm::ivec2(10, 0), glm::ivec2(-10, 0), glm::ivec2(0, 10), glm::ivec2(0, -10)}) {
      const glm::ivec2 p = centre + d;
      const int plainBelow = frames[0][0].At(p.x, p.y).r, darkBelow = frames[1][0].At(p.x, p.y).r;
      const int plainHalo = frames[0][1].At(p.x, p.y).r - plainBelow;
      const int darkHalo = frames[1][1].At(p.x, p.y).r - darkBelow;
      ASSERT_GT(plainHalo, 5) << c.where << ": " << frames[0][1].Describe(p.x, p.y);
      EXPECT_NEAR(darkHalo, plainHalo, 1) << c.where << ": " << frames[1][1].Describe(p.x, p.y);
      if (c.darkened) EXPECT_LT(darkBelow, plainBelow - 10) << c.where << ": " << frames[1][0].Describe(p.x, p.y);
      else EXPECT_EQ(frames[1][1].At(p.x, p.y), frames[0][1].At(p.x, p.y)) << c.where << ": " << frames[1][1].Describe(p.x, p.y);
    }
  }
  renderer_->DestroyMesh(quad);
}

TEST_F(RendererTest, BadMeshDataIsRefusedWithAReason) {
  struct Case {
    const char* name;
    MeshData data;
    const char* logged;
  };
  MeshData ok = Quad(1.0f);
  std::vector<Case> cases;
  cases.push_back({"no positions", MeshData{}, "no positions"});
  MeshData normals = ok;
  normals.normals.pop_back();
  cases.push_back({"short normals", normals, "normals"});
  MeshData uvs = ok;
  // Quad leaves uvs empty, which is accepted, as the creation of ok below shows. Three for four
  // vertices is neither none nor a full set.
  uvs.uvs.resize(3);
  cases.push_back({"short uvs", uvs, "uvs"});
  MeshData range = ok;
  // With four vertices the valid indices are 0 to 3, so 4 is the first bad one.
  range.indices[4] = 4;
  cases.push_back({"index past the end", range, "index out of range"});
  MeshData partial = ok;
  partial.indices.pop_back();
  cases.push_back({"partial triangle", partial, "multiple of 3"});
  MeshData loose = ok;
  // Without indices the vertices themselves have to form the triangles, and four do not.
  loose.indices.clear();
  cases.push_back({"four loose vertices", loose, "multiple of 3"});
  for (const Case& c : cases) {
    // A new sink for each case, so that a message logged for an earlier one cannot satisfy this
    // check.
    engine::CaptureSink log;
    EXPECT_EQ(renderer_->CreateMesh(c.data), engine::kNoMesh) << c.name;
    EXPECT_TRUE(log.Contains(c.logged)) << c.name;
  }
  const engine::MeshId good = renderer_->CreateMesh(ok);
  EXPECT_NE(good, engine::kNoMesh);
  engine::CaptureSink log;
  // An update goes through the same index check as a creation, and reports failure by returning
  // false.
  EXPECT_FALSE(renderer_->UpdateMesh(good, range));
  EXPECT_TRUE(log.Contains("index out of range"));
  renderer_->DestroyMesh(good);
}

TEST_F(RendererTest, DestroyedHandleStaysInvalidWhenItsSlotIsReused) {
  const engine::MeshId a = renderer_->CreateMesh(Quad(1.0f));
  ASSERT_TRUE(renderer_->IsMesh(a));
  renderer_->DestroyMesh(a);
  EXPECT_FALSE(renderer_->IsMesh(a));
  const engine::MeshId b = renderer_->CreateMesh(Quad(1.0f));
  // Even if b takes over the place that a gave up, the two handles must differ, or old copies of a
  // would silently refer to b.
  EXPECT_NE(a, b);
  EXPECT_TRUE(renderer_->IsMesh(b));
  EXPECT_FALSE(renderer_->IsMesh(a));
  EXPECT_FALSE(renderer_->UpdateMesh(a, Quad(2.0f)));
  renderer_->DestroyMesh(a);  // a stale handle must not free b
  EXPECT_TRUE(renderer_->IsMesh(b));
  renderer_->DestroyMesh(b);
}

TEST_F(RendererTest, UpdateMeshMovesWhatIsDrawn) {
  RenderList list = Empty(64, 64);
  MeshData m = Quad(0.3f);
  for (auto& p : m.positions) p.x += 0.6f;  // world +x is screen left for this camera
  const engine::MeshId id = renderer_->CreateMesh(m);
  MaterialParams white;
  white.kind = MaterialKind::Unlit;
  list.AddMesh(id, glm::mat4(1.0f), white);
  Frame f = Draw(list);
  // A shift of 0.6 is about 11 pixels at this distance and the quad is about 11 wide, so it covers
  // columns 16 to 26 or so.
  EXPECT_FALSE(f.Near(16, 32, kClearPx, 6));
  EXPECT_TRUE(f.Near(48, 32, kClearPx, 1));
  // Goes from +0.6 to -0.6, the mirror image of the first position, so the two probes swap their
  // results.
  for (auto& p : m.positions) p.x -= 1.2f;
  ASSERT_TRUE(renderer_->UpdateMesh(id, m));
  f = Draw(list);
  EXPECT_TRUE(f.Near(16, 32, kClearPx, 1));
  EXPECT_FALSE(f.Near(48, 32, kClearPx, 6));
  renderer_->DestroyMesh(id);
}

TEST_F(RendererTest, DynamicIndicesPastTheArenaAreDroppedNotDrawn) {
  RenderList list = Empty(64, 64);
  MaterialParams flat;
  flat.kind = MaterialKind::Unlit;
  list.AddBillboard({0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), flat,
                    engine::DynamicShape::Solid);
  // Written straight into the index array, past the builder. The list holds four vertices, so 1000
  // points beyond them.
  list.indices[2] = 1000;
  const Frame f = Draw(list);
  EXPECT_TRUE(f.Near(32, 32, kClearPx, 1));
}

TEST_F(RendererTest, FogFadesFarGeometryTowardsTheFogColour) {
  RenderList list = Empty(64, 64);
  const engine::MeshId quad = renderer_->CreateMesh(Quad(3.0f));
  MaterialParams white;
  white.kind = MaterialKind::Unlit;
  list.AddMesh(quad, glm::translate(glm::mat4(1.0f), {0, 0, 5.0f}), white);
  list.fog = {true, {0, 0, 0}, 2.0f, 6.0f};  // quad is 8 away: fully fogged
  Frame f = Draw(list);
  EXPECT_TRUE(f.Near(32, 32, {0, 0, 0, 255}, 2));
  // The same quad without fog is pure white, which shows that the black came from the fog and not
  // from the quad's own colour.
  list.fog.enabled = false;
  f = Draw(list);
  EXPECT_TRUE(f.Near(32, 32, {255, 255, 255, 255}, 2));
  renderer_->DestroyMesh(quad);
}

// Lava's crust: bands of darker and hotter colour across the uvs, rolling on with the time; a
// material without it keeps one colour over the same quad.
TEST_F(RendererTest, MoltenMaterialRollsCrustBandsAcrossItsUvs) {
  RenderList list = Empty(64, 64);
  MeshData m = Quad(3.0f);  // covers the view
  m.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const engine::MeshId quad = renderer_->CreateMesh(m);
  MaterialParams lava;
  lava.kind = MaterialKind::Unlit;
  lava.color = {0.8f, 0.4f, 0.2f, 1.0f};
  const auto redRange = [](const Frame& f) {
    int lo = 255, hi = 0;
    for (int y = 4; y < 64; y += 4)
      for (int x = 4; x < 64; x += 4) {
        lo = std::min(lo, f.At(x, y).r);
        hi = std::max(hi, f.At(x, y).r);
      }
    return hi - lo;
  };
  const auto drawAt = [&](float molten, float time) {
    list.meshes.clear();
    lava.molten = molten;
    list.AddMesh(quad, glm::mat4(1.0f), lava);
    list.time = time;
    return Draw(list);
  };
  const Frame plain = drawAt(0.0f, 0.0f);
  EXPECT_LE(redRange(plain), 1) << plain.Describe(32, 32);
  const Frame crust = drawAt(1.0f, 0.0f);
  EXPECT_GT(redRange(crust), 60) << crust.Describe(32, 32);
  const Frame later = drawAt(1.0f, 1.0f);
  int moved = 0;
  for (int y = 4; y < 64; y += 4)
    for (int x = 4; x < 64; x += 4)
      if (std::abs(later.At(x, y).r - crust.At(x, y).r) > 20) ++moved;
  EXPECT_GT(moved, 20) << "the bands roll on with the time";
  renderer_->DestroyMesh(quad);
}

TEST_F(RendererTest, ResizeChangesTheReadBackSize) {
  RenderList list = Empty(100, 50);
  const Frame f = Draw(list);
  EXPECT_EQ(f.width, 100);
  EXPECT_EQ(f.height, 50);
  EXPECT_EQ(f.rgba.size(), 100u * 50u * 4u);
  // The top right pixel: it is the last one of the first stored row and would be misplaced if the
  // old width were still in use.
  EXPECT_TRUE(f.Near(99, 49, kClearPx, 1));
}

TEST_F(RendererTest, MultisampledTargetIsResolvedForReadBack) {
  engine::EglHeadless ms;
  // The last argument asks for four samples per pixel, so the frame has to be resolved before it
  // can be read.
  ASSERT_TRUE(ms.Create(48, 32, 4));
  {
    // The renderer lives in an inner block so that its shutdown and destructor run while this
    // context still exists.
    engine::GlRenderer r;
    ASSERT_TRUE(r.Init());
    r.SetTargetFramebuffer(ms.Framebuffer());
    r.Resize(48, 32);
    RenderList list;
    list.camera.clearColor = kClear;
    LookAt(list, {0, 0, -3}, 1.5f);
    MaterialParams flat;
    flat.kind = MaterialKind::Unlit;
    list.AddBillboard({0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 0.5f, {1, 1, 0, 1}, flat,
                      engine::DynamicShape::Solid);
    r.Render(list);
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(r.ReadPixels(px));
    // Assembled by hand because Draw works on the shared renderer, not on this one.
    Frame f{48, 32, px};
    EXPECT_TRUE(f.Near(24, 16, {255, 255, 0, 255}, 2));
    EXPECT_TRUE(f.Near(1, 1, kClearPx, 1));
    r.Shutdown();
  }
  ms.Destroy();
  // The tests that follow draw with the shared context and would fail if it were not current.
  ASSERT_TRUE(context_->MakeCurrent());
}

// Programs left compiling by Init are checked by FinishPrograms or, at the latest, by the first
// frame, which then draws what a renderer that waited at Init draws.
TEST_F(RendererTest, ProgramsLeftCompilingAtInitDrawTheSameFrame) {
  RenderList list = Empty(48, 32);
  MaterialParams flat;
  flat.kind = MaterialKind::Unlit;
  list.AddBillboard({0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 0.5f, {1, 0.5f, 0, 1}, flat, engine::DynamicShape::Solid);
  const Frame waited = Draw(list);
  ASSERT_TRUE(waited.Near(24, 16, {255, 128, 0, 255}, 2)) << waited.Describe(24, 16);
  for (const bool checkFirst : {true, false}) {
    engine::GlRenderer r;
    ASSERT_TRUE(r.Init(/*waitForPrograms=*/false));
    EXPECT_TRUE(r.IsInitialized());
    if (checkFirst) EXPECT_TRUE(r.FinishPrograms());
    r.SetTargetFramebuffer(context_->Framebuffer());
    r.Resize(48, 32);
    r.Render(list);
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(r.ReadPixels(px));
    EXPECT_EQ(px, waited.rgba) << (checkFirst ? "checked before the frame" : "checked by the frame");
    EXPECT_TRUE(r.FinishPrograms()) << "nothing left to check";
    r.Shutdown();
    EXPECT_FALSE(r.FinishPrograms()) << "shut down";
  }
}

TEST_F(RendererTest, FallbackDisplayRendersWhenSurfacelessIsNotUsed) {
  engine::EglHeadless fallback;
  if (!fallback.Create(24, 16, 0, /*allowSurfaceless=*/false)) {
    // Done before skipping too, since even a failed Create may have changed which context is
    // current.
    ASSERT_TRUE(context_->MakeCurrent());
    GTEST_SKIP() << "no EGL device or default display here: " << fallback.Error();
  }
  EXPECT_FALSE(fallback.Surfaceless());
  {
    engine::GlRenderer r;
    ASSERT_TRUE(r.Init());
    r.SetTargetFramebuffer(fallback.Framebuffer());
    r.Resize(24, 16);
    RenderList list;
    list.camera.clearColor = kClear;
    r.Render(list);
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(r.ReadPixels(px));
    Frame f{24, 16, px};
    EXPECT_TRUE(f.Near(12, 8, kClearPx, 1)) << f.Describe(12, 8);
    r.Shutdown();
  }
  fallback.Destroy();
  ASSERT_TRUE(context_->MakeCurrent());
  // The shared context uses the surfaceless path, so with the one above both ways of getting a
  // display are exercised.
  EXPECT_TRUE(context_->Surfaceless());
}

}  // namespace
}  // namespace rendertest
