// Mesh, skinned-mesh, line and text renderers and materials: morphing by weight, the morph
// cache, line point reuse, bounds, own materials, mesh points for colliders.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/render/components/WorldText.h"
#include "render_helpers.h"

using namespace engine;
using rendertest::RenderTest;

namespace {
// Two vertices, two shapes: shape 0 lifts vertex 0 by 2 in y, shape 1 moves vertex 1 by 4 in x
// and turns its normal from +z to +x.
const char* TwoShapeMesh() {
  // The static initialiser runs on the first call only, so tests can ask for the name repeatedly
  // while the mesh is built and registered once per process.
  static const char* name = [] {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals.assign(3, {0, 0, 1});
    m.indices = {0, 1, 2};
    // The empty last list means this shape carries no normal deltas, so morphing has to accept a
    // shape that moves positions alone.
    BlendShape lift{"lift", {{0, 2, 0}, {0, 0, 0}, {0, 0, 0}}, {}};
    // Deltas are offsets from the base, not target values: normal (0,0,1) plus (1,0,-1) gives
    // (1,0,0).
    BlendShape slide{"slide", {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, -1}, {0, 0, 0}}};
    m.blendShapes = {lift, slide};
    RegisterMesh("test_two_shapes", std::move(m));
    return "test_two_shapes";
  }();
  return name;
}
}  // namespace

TEST_F(RenderTest, BlendShapeWeightsMorphLinearlyOnAHundredScale) {
  auto* r = world.CreateObject("Morph")->AddComponent<SkinnedMeshRenderer>();
  r->SetMesh(TwoShapeMesh());
  ASSERT_EQ(r->BlendShapeCount(), 2);
  EXPECT_EQ(r->BlendShapeIndex("slide"), 1);
  EXPECT_EQ(r->BlendShapeIndex("nope"), -1);
  struct Case {
    float lift, slide;
    glm::vec3 v0, v1, n1;
  };
  // At half weight the slid normal is (0,0,1) + 0.5 * (1,0,-1) = (0.5,0,0.5), of length sqrt(0.5).
  // Dividing by that length leaves sqrt(0.5) in x and z.
  const float h = std::sqrt(0.5f);
  // Weights go down as well as up between rows. Going from lift 100 to 50 must give y = 1; a morph
  // added on top of the previous result would give 3. In the last row vertex 1 lands at 1 + 0.5 *
  // 4 = 3.
  const Case cases[] = {{0, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                        {100, 0, {0, 2, 0}, {1, 0, 0}, {0, 0, 1}},
                        {50, 0, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                        {0, 100, {0, 0, 0}, {5, 0, 0}, {1, 0, 0}},
                        {50, 50, {0, 1, 0}, {3, 0, 0}, {h, 0, h}}};  // normal renormalised
  for (const Case& c : cases) {
    r->SetBlendShapeWeight(0, c.lift);
    r->SetBlendShapeWeight(1, c.slide);
    const Mesh& m = r->Morphed();
    EXPECT_NEAR(glm::distance(m.positions[0], c.v0), 0.0f, 1e-5f) << c.lift << "/" << c.slide;
    EXPECT_NEAR(glm::distance(m.positions[1], c.v1), 0.0f, 1e-5f) << c.lift << "/" << c.slide;
    EXPECT_NEAR(glm::distance(m.normals[1], c.n1), 0.0f, 1e-5f) << c.lift << "/" << c.slide;
    // Both shapes have zero deltas for vertex 2, so exact equality is fair here.
    EXPECT_EQ(m.positions[2], glm::vec3(0, 1, 0));
    // With slide at 100 vertex 1 sits at x = 5, outside the base mesh's 0 to 1, so the bounds must
    // be computed from the morphed positions.
    EXPECT_TRUE(m.bounds.Contains(m.positions[1]));
  }
  // The base mesh is never touched.
  EXPECT_EQ(r->GetMesh()->positions[1], glm::vec3(1, 0, 0));
}

TEST_F(RenderTest, MorphIsRecomputedOnlyWhenAWeightChanges) {
  auto* r = world.CreateObject("Morph")->AddComponent<SkinnedMeshRenderer>();
  r->SetMesh(TwoShapeMesh());
  // The number is copied out, so it can still be compared after a later morph has changed the
  // mesh's revision.
  const std::uint32_t first = r->Morphed().revision;
  EXPECT_EQ(r->Morphed().revision, first);
  r->SetBlendShapeWeight(0, 30);
  const std::uint32_t second = r->Morphed().revision;
  EXPECT_GT(second, first);
  r->SetBlendShapeWeight(0, 30);  // the same value again
  EXPECT_EQ(r->Morphed().revision, second);
  // No setter runs here, so a changed flag raised only in SetBlendShapeWeight would miss this
  // write. The list must also already have an entry for shape 1 although no setter has touched
  // that shape.
  r->blendShapeWeights[1] = 10;  // written straight into the field, as data does
  EXPECT_GT(r->Morphed().revision, second);
  // A weight of 10 moves vertex 1 by a tenth of its 4 units: 1 + 0.4 = 1.4.
  EXPECT_NEAR(r->Morphed().positions[1].x, 1.4f, 1e-5f);
}

TEST_F(RenderTest, BlendShapeWeightsAreClampedAndBadIndicesIgnored) {
  auto* r = world.CreateObject("Morph")->AddComponent<SkinnedMeshRenderer>();
  r->SetMesh(TwoShapeMesh());
  r->SetBlendShapeWeight(0, 150);
  EXPECT_EQ(r->GetBlendShapeWeight(0), 100);
  r->SetBlendShapeWeight(1, -20);
  EXPECT_EQ(r->GetBlendShapeWeight(1), 0);
  CaptureSink sink;
  // Valid indices are 0 and 1, so 2 is the first one past the end and -1 the first one below. The
  // two different bad indices share one message.
  r->SetBlendShapeWeight(2, 50);
  r->SetBlendShapeWeight(-1, 50);
  EXPECT_EQ(sink.Count("out of range"), 1);  // logged once, not every frame
  EXPECT_EQ(r->GetBlendShapeWeight(2), 0);
  // No mesh: nothing to morph, nothing to crash on.
  auto* empty = world.CreateObject("Empty")->AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(empty->BlendShapeCount(), 0);
  EXPECT_TRUE(empty->Morphed().positions.empty());
  EXPECT_TRUE(empty->Bounds().IsEmpty());
}

TEST_F(RenderTest, ClosingACrackStretchPinchesOnlyThatStretch) {
  auto* r = world.CreateObject("Crack")->AddComponent<SkinnedMeshRenderer>();
  r->SetMesh("crack:shapes=4,seed=1");
  // The base stays undeformed while the weights change, which lets each morphed row be compared
  // with its own starting position.
  const Mesh& base = *r->GetMesh();
  r->SetBlendShapeWeight(2, 100);  // openness 0 for stretch 2
  const Mesh& m = r->Morphed();
  // Vertices are stored in rows of three across the crack. Testing row + 2 against the size visits
  // complete rows only and avoids subtracting from an unsigned size.
  for (size_t row = 0; row + 2 < m.positions.size(); row += 3) {
    const float z = base.positions[row].z;
    // The deltas tell which rows shape 2 moves, independently of z, so the range check that
    // follows really tests where the stretch lies.
    const bool owned = base.blendShapes[2].deltaPositions[row] != glm::vec3(0.0f) ||
                       base.blendShapes[2].deltaPositions[row + 1] != glm::vec3(0.0f);
    if (owned) {
      // Stretch 2 of four covers 2/4 to 3/4 of the length; the tolerance admits rows lying on its
      // borders.
      EXPECT_TRUE(z >= 0.5f - 1e-5f && z <= 0.75f + 1e-5f) << z;
      // Shut: the row's three vertices meet on the centre line at ground level.
      EXPECT_NEAR(m.positions[row].x, m.positions[row + 2].x, 1e-6f);
      EXPECT_NEAR(m.positions[row].x, m.positions[row + 1].x, 1e-6f);
      EXPECT_NEAR(m.positions[row + 1].y, 0.0f, 1e-6f);
    } else {
      // Rows of the other stretches must match exactly: their weights are 0 and shape 2 adds
      // nothing to them.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(m.positions[row + k], base.positions[row + k]);
    }
  }
  // All four at 100: the whole fissure is shut and flat.
  for (int k = 0; k < 4; ++k) r->SetBlendShapeWeight(k, 100);
  // Zero height in the bounds means no vertex is left above or below the rest, including at the
  // borders between stretches.
  EXPECT_NEAR(r->Morphed().bounds.Size().y, 0.0f, 1e-6f);
}

TEST_F(RenderTest, LinePointsReuseTheirStorageWhileTheCountDoesNotGrow) {
  auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
  // Sixteen is the largest count used in this test, so the storage recorded next should never need
  // to grow.
  line->SetPositionCount(16);
  const glm::vec3* storage = line->Positions().data();
  const size_t capacity = line->Positions().capacity();
  glm::vec3 pts[16];
  for (int i = 0; i < 16; ++i) pts[i] = {static_cast<float>(i), 0, 0};
  // The counts shrink, grow back and pass through 0, so even emptying the line must keep its
  // buffer.
  for (int n : {4, 16, 0, 9, 16}) {
    line->SetPositions(pts, n);
    EXPECT_EQ(line->PositionCount(), n);
    EXPECT_EQ(line->Positions().data(), storage);
    EXPECT_EQ(line->Positions().capacity(), capacity);
  }
  // Shrinking keeps the leading points, which is why point 2 still reads (2,0,0) from the last
  // full upload.
  line->SetPositionCount(3);
  line->SetPosition(1, {7, 8, 9});
  EXPECT_EQ(line->GetPosition(1), glm::vec3(7, 8, 9));
  EXPECT_EQ(line->GetPosition(2), glm::vec3(2, 0, 0));
  CaptureSink sink;
  // Index 3 is past the count but within the capacity of at least 16, so the check must use the
  // count. The write is dropped, and reading the same index gives zero.
  line->SetPosition(3, {1, 1, 1});
  EXPECT_EQ(line->GetPosition(3), glm::vec3(0.0f));
  EXPECT_EQ(line->PositionCount(), 3);
  EXPECT_EQ(sink.Count("out of range"), 1);
}

TEST_F(RenderTest, LineWidthsColoursAndLocalPoints) {
  SceneObject* o = world.CreateObject("Line");
  o->GetTransform().SetPosition({10, 0, 0});
  o->GetTransform().SetLocalScale(glm::vec3(2.0f));
  auto* line = o->AddComponent<LineRenderer>();
  // The curve is read by position along the line and scaled by the multiplier: 1, 0.5 and 0 times
  // 0.5 give the widths 0.5, 0.25 and 0.
  line->widthCurve = Curve{{0.0f, 1.0f}, {1.0f, 0.0f}};
  line->widthMultiplier = 0.5f;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 0};
  const glm::vec3 pts[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  line->SetPositions(pts, 3);
  // Local points go through the object's transform, scale before translation: (0,0,2) * 2 +
  // (10,0,0) = (10,0,4).
  line->useWorldSpace = false;
  std::vector<glm::vec3> points;
  std::vector<float> widths;
  std::vector<glm::vec4> colors;
  line->WorldPoints(points, widths, colors);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2], glm::vec3(10, 0, 4));
  EXPECT_FLOAT_EQ(widths[0], 0.5f);
  EXPECT_FLOAT_EQ(widths[1], 0.25f);
  EXPECT_FLOAT_EQ(widths[2], 0.0f);
  // The middle point is halfway between the end colours, and alpha is blended along with the rest:
  // (1 + 0) / 2 = 0.5.
  EXPECT_EQ(colors[1], glm::vec4(0.5f, 0, 0.5f, 0.5f));
  EXPECT_TRUE(line->Bounds().Contains({10, 0, 4}));
  line->useWorldSpace = true;
  line->loop = true;
  // The vectors still hold the previous result, so the call must replace their contents; appending
  // would give seven points instead of four.
  line->WorldPoints(points, widths, colors);
  ASSERT_EQ(points.size(), 4u);  // back to the first point
  EXPECT_EQ(points[3], points[0]);
  EXPECT_EQ(points[2], glm::vec3(0, 0, 2));
}

TEST_F(RenderTest, MeshRendererBoundsFollowTheObjectAndTheName) {
  SceneObject* o = world.CreateObject("Cube");
  o->GetTransform().SetPosition({5, 1, 0});
  o->GetTransform().SetLocalScale({2, 2, 2});
  auto* r = o->AddComponent<MeshRenderer>();
  EXPECT_EQ(r->GetMesh(), nullptr);
  EXPECT_TRUE(r->Bounds().IsEmpty());
  // The name is written straight into the field, so GetMesh has to notice the change by itself.
  // The pointer comparison also requires the shared procedural mesh, not a copy.
  r->mesh = "cube";
  EXPECT_EQ(r->GetMesh(), ProceduralMesh("cube"));
  // The cube reaches 0.5 from its centre. Scaled by 2 and moved to (5,1,0), it spans 4 to 6, 0 to
  // 2 and -1 to 1.
  EXPECT_NEAR(glm::distance(r->Bounds().min, glm::vec3(4, 0, -1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(r->Bounds().max, glm::vec3(6, 2, 1)), 0.0f, 1e-5f);
  r->SetMesh("sphere");
  EXPECT_EQ(r->GetMesh(), ProceduralMesh("sphere"));
}

TEST_F(RenderTest, InstanceMaterialLeavesTheSharedOneAlone) {
  Material shared;
  shared.color = {0.5f, 0.5f, 0.5f, 1};
  shared.kind = Material::Kind::Lit;
  auto* a = world.CreateObject("A")->AddComponent<MeshRenderer>();
  auto* b = world.CreateObject("B")->AddComponent<MeshRenderer>();
  a->SetMaterial(&shared);
  b->SetMaterial(&shared);
  // The first call copies the shared material and switches this renderer to the copy, so later
  // writes through the pointer reach A and not B.
  Material* own = a->InstanceMaterial();
  EXPECT_NE(own, &shared);
  EXPECT_EQ(own->color, shared.color);
  own->color = {1, 0.4f, 0.1f, 1};  // the stone turns hot
  EXPECT_EQ(a->GetMaterial(), own);
  EXPECT_EQ(b->GetMaterial(), &shared);
  EXPECT_EQ(shared.color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  // A second copy here would lose the colour just set.
  EXPECT_EQ(a->InstanceMaterial(), own);  // made once
  // Assigning a material drops the renderer's own one, so the pointer from InstanceMaterial is not
  // used after this.
  a->SetMaterial(&shared);
  EXPECT_FALSE(a->HasInstanceMaterial());
  EXPECT_EQ(a->GetMaterial(), &shared);
}

TEST_F(RenderTest, MeshPointsAreTheDrawnVerticesInTheLocalFrame) {
  // The leftover point shows that a failed call must also empty the output.
  std::vector<glm::vec3> pts{{9, 9, 9}};
  SceneObject* bare = world.CreateObject("Bare");
  EXPECT_FALSE(MeshPointsOf(*bare, pts));
  EXPECT_TRUE(pts.empty());

  SceneObject* rock = world.CreateObject("Rock");
  // The offset makes the frame visible: points in world space would be shifted by 3 in x and
  // differ from the mesh's own positions.
  rock->GetTransform().SetPosition({3, 0, 0});
  rock->AddComponent<MeshRenderer>()->mesh = "rock:seed=4";
  ASSERT_TRUE(MeshPointsOf(*rock, pts));
  EXPECT_EQ(pts, ProceduralMesh("rock:seed=4")->positions);

  auto* morph = world.CreateObject("Morph")->AddComponent<SkinnedMeshRenderer>();
  morph->SetMesh(TwoShapeMesh());
  // Vertex 1 is at x = 1 in the base mesh and at 1 + 4 = 5 when morphed, so the result shows which
  // of the two was read.
  morph->SetBlendShapeWeight(1, 100);
  ASSERT_TRUE(MeshPointsOf(morph->GameObject(), pts));
  EXPECT_EQ(pts[1], glm::vec3(5, 0, 0));
}

TEST_F(RenderTest, WorldTextTracksChangesAndAnchorsItsBlock) {
  auto* t = world.CreateObject("Label")->AddComponent<WorldText>();
  // With size 1 a line is one unit high, so the vertical offsets below can be read as line counts.
  t->size = 1.0f;
  t->SetText("+12");
  const std::uint32_t r1 = t->Revision();
  t->SetText("+12");
  EXPECT_EQ(t->Revision(), r1);
  t->SetText("+13\nbig");
  EXPECT_GT(t->Revision(), r1);
  EXPECT_EQ(t->LineCount(), 2);
  EXPECT_EQ(t->LongestLine(), 3);
  const float w = 3 * WorldText::kAdvance;
  t->anchor = WorldText::Anchor::LowerLeft;
  EXPECT_EQ(t->AnchorOffset(), glm::vec2(0, 0));
  t->anchor = WorldText::Anchor::UpperRight;
  // The offset leads from the anchor to the block's lower-left corner. An upper-right anchor moves
  // the block back by its full width and both lines; the centre moves it by half of each.
  EXPECT_EQ(t->AnchorOffset(), glm::vec2(-w, -2));
  t->anchor = WorldText::Anchor::MiddleCenter;
  EXPECT_EQ(t->AnchorOffset(), glm::vec2(-w / 2, -1));
  EXPECT_TRUE(t->Bounds().Contains({0, 0, 0}));
  t->SetText("");
  EXPECT_TRUE(t->Bounds().IsEmpty());
  // The accented letter takes two bytes, so counting bytes would give six. The escape ends at the
  // l because that is not a hex digit.
  t->SetText("h\xC3\xA9llo");  // UTF-8: five characters
  EXPECT_EQ(t->LongestLine(), 5);
}
