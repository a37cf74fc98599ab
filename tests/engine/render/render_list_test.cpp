// The draw list builders: arenas, merging of per-frame draws, ribbons and billboards.
#include <glm/gtc/matrix_transform.hpp>

#include "render_helpers.h"

namespace rendertest {
namespace {

using engine::DynamicShape;
using engine::MaterialKind;
using engine::MaterialParams;
using engine::RenderList;

// Builds draw lists on the CPU and inspects their vectors directly, so these tests use plain TEST
// and run without a GL context. They pin down the layout the builders write: four vertices and six
// indices per billboard, a pair of vertices per ribbon point, and one shared character store for
// all texts.
TEST(RenderListTest, ClearKeepsCapacitySoSteadyFramesDoNotAllocate) {
  RenderList list;
  MaterialParams m;
  for (int i = 0; i < 100; ++i) list.AddBillboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), m);
  list.AddUIText("hello", {0, 0}, 20.0f, glm::vec4(1.0f));
  const auto vcap = list.vertices.capacity(), icap = list.indices.capacity(),
             ccap = list.chars.capacity();
  list.Clear();
  EXPECT_TRUE(list.vertices.empty());
  EXPECT_TRUE(list.dynamics.empty());
  EXPECT_TRUE(list.uiTexts.empty());
  EXPECT_EQ(list.vertices.capacity(), vcap);
  EXPECT_EQ(list.indices.capacity(), icap);
  EXPECT_EQ(list.chars.capacity(), ccap);
}

TEST(RenderListTest, ConsecutiveDrawsWithTheSameLookMerge) {
  RenderList list;
  MaterialParams ember;
  ember.kind = MaterialKind::Additive;
  MaterialParams other = ember;
  other.color = {1, 0, 0, 1};
  for (int i = 0; i < 3; ++i) list.AddBillboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), ember);
  ASSERT_EQ(list.dynamics.size(), 1u);
  // Three quads of six indices each, joined into one draw.
  EXPECT_EQ(list.dynamics[0].indexCount, 18u);
  list.AddBillboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), other);
  list.AddBillboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), other, DynamicShape::Solid);
  list.AddBillboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), other, DynamicShape::Solid, 3);
  // The merged draw, then one more for each change: another colour, another shape, and another
  // value in the argument after the shape.
  EXPECT_EQ(list.dynamics.size(), 4u);
  // Every index points at the vertex it was written for.
  for (std::size_t q = 0; q < 6; ++q) EXPECT_EQ(list.indices[q * 6], q * 4);
}

TEST(RenderListTest, BillboardSpansItsHalfSizeAndRotates) {
  RenderList list;
  MaterialParams m;
  list.AddBillboard({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 0.5f, glm::vec4(1.0f), m);
  ASSERT_EQ(list.vertices.size(), 4u);
  // Corner 0 is the centre minus half the size along both axes: (1 - 0.5, 2 - 0.5). Corner 2 is
  // the opposite one.
  EXPECT_EQ(list.vertices[0].position, glm::vec3(0.5f, 1.5f, 3.0f));
  EXPECT_EQ(list.vertices[2].position, glm::vec3(1.5f, 2.5f, 3.0f));
  EXPECT_EQ(list.vertices[2].uv, glm::vec2(1.0f, 1.0f));
  list.Clear();
  list.AddBillboard({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, glm::vec4(1.0f), m,
                    DynamicShape::SoftDisc, 0, 90.0f);
  // Quarter turn: the uv (1,0) corner now sits at +x +y... rotated from (+1,-1) to (+1,+1).
  const glm::vec3 c1 = list.vertices[1].position;
  // A tolerance is needed because the sine and cosine of 90 degrees are not exact in floats.
  EXPECT_NEAR(c1.x, 1.0f, 1e-5f);
  EXPECT_NEAR(c1.y, 1.0f, 1e-5f);
}

TEST(RenderListTest, FlatRibbonLiesInItsPlaneWithTheRequestedWidths) {
  RenderList list;
  const glm::vec3 pts[] = {{0, 0.1f, 0}, {0, 0.1f, 1}, {0, 0.1f, 3}};
  const float widths[] = {1.0f, 0.5f, 0.2f};
  engine::RibbonStyle style;
  style.planeNormal = {0, 1, 0};
  style.uvPerUnit = 2.0f;
  style.uvOffset = 0.25f;
  list.AddRibbon(pts, widths, {}, style);
  // Three points give two vertices each; the two segments between them give two triangles each, so
  // 12 indices.
  ASSERT_EQ(list.vertices.size(), 6u);
  ASSERT_EQ(list.indices.size(), 12u);
  for (int i = 0; i < 3; ++i) {
    const auto& a = list.vertices[static_cast<std::size_t>(2 * i)];
    const auto& b = list.vertices[static_cast<std::size_t>(2 * i + 1)];
    EXPECT_NEAR(a.position.y, 0.1f, 1e-6f);
    EXPECT_NEAR(glm::distance(a.position, b.position), widths[i], 1e-5f);
    EXPECT_NEAR(0.5f * (a.position.x + b.position.x), 0.0f, 1e-6f);  // centred on the path
    EXPECT_EQ(a.uv.y, 0.0f);
    EXPECT_EQ(b.uv.y, 1.0f);
  }
  EXPECT_NEAR(list.vertices[0].uv.x, 0.25f, 1e-6f);
  // The u coordinate follows the distance along the path, not the point number: the segments are 1
  // and 2 long, so the last point has 0.25 + 3 * 2 = 6.25.
  EXPECT_NEAR(list.vertices[4].uv.x, 0.25f + 3.0f * 2.0f, 1e-5f);
  // One point is not a ribbon.
  list.Clear();
  // The widths still hold three entries here; the single point alone must make the call add
  // nothing.
  list.AddRibbon(std::span<const glm::vec3>(pts, 1), widths, {}, style);
  EXPECT_TRUE(list.vertices.empty());
  EXPECT_TRUE(list.dynamics.empty());
}

TEST(RenderListTest, CameraFacingRibbonTurnsItsWidthAcrossTheView) {
  RenderList list;
  const glm::vec3 pts[] = {{0, 0, 0}, {1, 0, 0}};
  const float w[] = {1.0f};
  engine::RibbonStyle style;
  style.viewPosition = {0, 0, -5};  // looking along +z: the width must run along y
  list.AddRibbon(pts, w, {}, style);
  // The path runs along x and the view along z, which leaves y for the width. Which side comes
  // first is open, hence the absolute value.
  const glm::vec3 across = list.vertices[1].position - list.vertices[0].position;
  EXPECT_NEAR(std::abs(across.y), 1.0f, 1e-5f);
  EXPECT_NEAR(across.z, 0.0f, 1e-5f);
}

TEST(RenderListTest, TextsShareOneCharacterArena) {
  RenderList list;
  const engine::UIText& a = list.AddUIText("LEVEL 3", {0, 0}, 20.0f, glm::vec4(1.0f));
  const std::string_view aText = list.Text(a);
  // Compared before anything else is added, since a later add may move the characters or the text
  // entries. After that the test looks its texts up by index.
  EXPECT_EQ(aText, "LEVEL 3");
  list.AddWorldText("+1", glm::mat4(1.0f), 1.0f, glm::vec4(1.0f));
  list.AddUIText("1250", {0, 0}, 20.0f, glm::vec4(1.0f));
  EXPECT_EQ(list.Text(list.uiTexts[0]), "LEVEL 3");
  EXPECT_EQ(list.Text(list.worldTexts[0]), "+1");
  EXPECT_EQ(list.Text(list.uiTexts[1]), "1250");
  std::span<engine::LetterFx> fx = list.AddLetterFx(list.uiTexts[1], 4);
  EXPECT_EQ(fx.size(), 4u);
  EXPECT_EQ(list.uiTexts[1].fxCount, 4u);
  // New effects start fully visible, so adding them changes nothing until a caller edits them.
  EXPECT_EQ(fx[0].alpha, 1.0f);
}

}  // namespace
}  // namespace rendertest
