// The UI layer: procedural shapes, ordering, clipping, rotation and text, in pixels from the
// lower left.
#include "render_helpers.h"

namespace rendertest {
namespace {

using engine::HAlign;
using engine::RenderList;
using engine::UIShape;
using engine::VAlign;

// Draws UI quads and text over a black target and checks which pixels are painted and in what
// colour. Empty sizes the target and sets no camera, because UI positions are given in pixels; the
// world text test adds one itself. Settings such as outline, clip and order are written through
// the reference that the add call returns, before the next add and before Draw.
const glm::ivec4 kBlack(0, 0, 0, 255);

class UiTest : public RenderTest {
 protected:
  RenderList Empty(int w, int h) {
    Size(w, h);
    RenderList list;
    list.camera.clearColor = {0, 0, 0, 1};
    return list;
  }
  // A pixel counts once a channel is more than 8 levels off black, which leaves out the faintest
  // antialiased edges.
  static bool Painted(const Frame& f, int x, int y) { return !f.Near(x, y, kBlack, 8); }
  // Painted pixels inside [x0,x1) x [y0,y1).
  static int CountPainted(const Frame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Painted(f, x, y) ? 1 : 0;
    return n;
  }
};

TEST_F(UiTest, RoundedRectCoversItsRectangleAndRoundsItsCorners) {
  RenderList list = Empty(200, 100);
  const glm::ivec2 mn(40, 20), size(120, 60);
  list.AddUIRect(mn, size, {1.0f, 0.5f, 0.25f, 1.0f}, UIShape::RoundedRect, 12.0f);
  const Frame f = Draw(list);
  // 0.5 * 255 rounds to 128 and 0.25 * 255 to 64.
  const glm::ivec4 want(255, 128, 64, 255);
  // Inside (the edge band and the rounded corners left out).
  for (int y = mn.y + 2; y < mn.y + size.y - 2; y += 3)
    for (int x = mn.x + 14; x < mn.x + size.x - 14; x += 3)
      ASSERT_TRUE(f.Near(x, y, want, 2)) << x << "," << y;
  // The straight parts of the left and right sides: starting 14 rows in keeps clear of the 12
  // pixel corners, so the probes can sit close to the edge.
  for (int y = mn.y + 14; y < mn.y + size.y - 14; y += 3) {
    ASSERT_TRUE(f.Near(mn.x + 2, y, want, 2));
    ASSERT_TRUE(f.Near(mn.x + size.x - 3, y, want, 2));
  }
  // Outside, two pixels clear of the edge.
  for (int x = 0; x < 200; x += 2) {
    // The rectangle fills rows 20 to 79. Rows 17 and 82 are tested, leaving two rows on each side
    // for a soft edge.
    ASSERT_TRUE(f.Near(x, mn.y - 3, kBlack, 1)) << x;
    ASSERT_TRUE(f.Near(x, mn.y + size.y + 2, kBlack, 1)) << x;
  }
  for (int y = 0; y < 100; y += 2) {
    ASSERT_TRUE(f.Near(mn.x - 3, y, kBlack, 1)) << y;
    ASSERT_TRUE(f.Near(mn.x + size.x + 2, y, kBlack, 1)) << y;
  }
  // The very corner is cut away by the 12 pixel radius.
  EXPECT_TRUE(f.Near(mn.x + 1, mn.y + 1, kBlack, 1));
  // The opposite corner, so a radius applied to one corner alone would be noticed. The pixel's
  // centre is about 14.8 from the centre of the arc, more than the radius of 12.
  EXPECT_TRUE(f.Near(mn.x + size.x - 2, mn.y + size.y - 2, kBlack, 1));
}

TEST_F(UiTest, EachShapePaintsItsBodyAndLeavesItsGapsClear) {
  struct Case {
    UIShape shape;
    glm::vec2 painted;  // offsets from the centre in units of the radius (32 px)
    glm::vec2 clear;
  };
  const Case cases[] = {
      {UIShape::Rect, {0.9f, 0.9f}, {1.2f, 0.0f}},
      {UIShape::RoundedRect, {0.0f, 0.0f}, {0.97f, 0.97f}},
      {UIShape::Circle, {0.0f, 0.8f}, {0.8f, 0.8f}},
      {UIShape::Coin, {0.0f, 0.0f}, {0.8f, -0.8f}},
      {UIShape::Gear, {0.55f, 0.0f}, {0.0f, 0.0f}},        // ring between the hole and the teeth
      {UIShape::VibrationIcon, {0.28f, 0.0f}, {0.0f, 0.0f}},  // phone outline, empty screen
      {UIShape::MusicIcon, {0.2f, 0.66f}, {-0.7f, 0.6f}},    // the beam; empty space left of it
      {UIShape::Star, {0.0f, 0.0f}, {0.8f, -0.8f}},
      {UIShape::Spark, {0.0f, 0.0f}, {1.6f, 1.6f}},
  };
  for (const Case& c : cases) {
    RenderList list = Empty(128, 128);
    engine::UIQuad q;
    q.center = {64, 64};
    q.size = {64, 64};
    q.shape = c.shape;
    // Matters for RoundedRect: its clear probe at 0.97 lands on pixel 95, still inside the square
    // but outside the arc of this radius.
    q.cornerRadiusPx = 16.0f;
    q.color = {1, 1, 1, 1};
    list.AddUIQuad(q);
    const Frame f = Draw(list);
    // Offsets are scaled by the radius and cut to whole pixels: 0.8 gives 64 + 25.6, so pixel 89.
    const glm::ivec2 p = glm::ivec2(glm::vec2(64.0f) + c.painted * 32.0f);
    const glm::ivec2 e = glm::ivec2(glm::vec2(64.0f) + c.clear * 32.0f);
    EXPECT_TRUE(Painted(f, p.x, p.y)) << "shape " << static_cast<int>(c.shape);
    EXPECT_FALSE(Painted(f, e.x, e.y)) << "shape " << static_cast<int>(c.shape);
    EXPECT_FALSE(Painted(f, 2, 2)) << "shape " << static_cast<int>(c.shape);
  }
}

TEST_F(UiTest, HigherOrderDrawsOnTopWhateverTheListOrder) {
  RenderList list = Empty(64, 64);
  list.AddUIRect({8, 8}, {48, 48}, {0, 1, 0, 1}).order = 5;
  // Added last and smaller, so by list order it would cover the middle. Its lower order has to put
  // it underneath.
  list.AddUIRect({16, 16}, {32, 32}, {1, 0, 0, 1}).order = 1;
  const Frame f = Draw(list);
  EXPECT_TRUE(f.Near(32, 32, {0, 255, 0, 255}, 1));
}

TEST_F(UiTest, OutlineUsesTheSecondColourInsideTheEdge) {
  RenderList list = Empty(100, 100);
  engine::UIQuad& q = list.AddUIRect({20, 20}, {60, 60}, {0, 0, 1, 1});
  q.outlinePx = 6.0f;
  q.outlineColor = {1, 1, 0, 1};
  const Frame f = Draw(list);
  // Three pixels in from the left edge at 20, so in the middle of the 6 pixel band. The outline
  // grows inwards and the fill begins behind it.
  EXPECT_TRUE(f.Near(23, 50, {255, 255, 0, 255}, 2));
  EXPECT_TRUE(f.Near(50, 50, {0, 0, 255, 255}, 2));
}

TEST_F(UiTest, ClipRectangleCutsAQuad) {
  RenderList list = Empty(100, 100);
  engine::UIQuad& q = list.AddUIRect({10, 10}, {80, 80}, {1, 1, 1, 1});
  q.clip.min = {10, 10};
  q.clip.size = {40, 80};  // left half only
  const Frame f = Draw(list);
  EXPECT_TRUE(Painted(f, 30, 50));
  // Column 70 belongs to the quad, which reaches 90, but the clip ends at 50.
  EXPECT_FALSE(Painted(f, 70, 50));
}

TEST_F(UiTest, RotationTurnsTheShapeAboutItsCentre) {
  RenderList list = Empty(100, 100);
  engine::UIQuad q;
  q.center = {50, 50};
  q.size = {80, 10};
  q.color = {1, 1, 1, 1};
  q.rotationDeg = 90.0f;
  list.AddUIQuad(q);
  const Frame f = Draw(list);
  // Unrotated, the bar spans x 10 to 90 and y 45 to 55, and these two probes would give the
  // opposite results.
  EXPECT_TRUE(Painted(f, 50, 85));
  EXPECT_FALSE(Painted(f, 85, 50));
}

TEST_F(UiTest, TextPaintsInsideItsAlignmentBoxAndMatchesItsMeasuredWidth) {
  ASSERT_TRUE(TestFont().IsLoaded()) << "the shipped font is missing: " << FontPath();
  RenderList list = Empty(320, 120);
  const glm::vec2 boxMin(20, 20), box(280, 80);
  list.AddUIText("Hello 42", boxMin, 40.0f, {1, 1, 1, 1}, HAlign::Center, VAlign::Middle, box);
  const Frame f = Draw(list);
  // Start values outside any frame, so the first painted pixel sets all four limits.
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, painted = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (Painted(f, x, y)) {
        ++painted;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // Stops here if little or nothing was painted, as the limits would then mean nothing.
  ASSERT_GT(painted, 300);
  EXPECT_GE(minX, 20);
  EXPECT_LT(maxX, 300);
  EXPECT_GE(minY, 20);
  EXPECT_LT(maxY, 100);
  // Centred: the painted extent matches the measured width around the box centre.
  const float w = TestFont().Measure("Hello 42", 40.0f).x;
  // Measure gives the layout width, which can include space beside the outer letters, so the
  // painted width may differ by a few pixels.
  EXPECT_NEAR(static_cast<float>(maxX - minX + 1), w, 8.0f);
  EXPECT_NEAR(0.5f * static_cast<float>(minX + maxX), 160.0f, 4.0f);
  // Middle alignment puts the capitals' centre on the box's centre line.
  const engine::Font& font = TestFont();
  const float capsMid = 60.0f;  // box centre
  // The top of the capitals should be half their height above the centre line, which is 20 + 80 /
  // 2 = 60.
  EXPECT_NEAR(static_cast<float>(maxY), capsMid + 0.5f * font.CapHeight(40.0f), 4.0f);
}

TEST_F(UiTest, LetterEffectsHideAndMoveSingleLetters) {
  ASSERT_TRUE(TestFont().IsLoaded()) << "the shipped font is missing: " << FontPath();
  RenderList list = Empty(200, 100);
  // Centred on x = 100, so each M has one half of the frame to itself and the halves can be
  // counted separately.
  engine::UIText& t = list.AddUIText("MM", {100, 50}, 48.0f, {1, 1, 1, 1}, HAlign::Center,
                                     VAlign::Middle);
  const Frame both = Draw(list);
  std::span<engine::LetterFx> fx = list.AddLetterFx(list.uiTexts[0], 2);
  (void)t;
  // The span refers to the list's own effects, so edits made here reach the next Draw without
  // adding them again.
  fx[0].alpha = 0.0f;
  const Frame second = Draw(list);
  EXPECT_GT(CountPainted(both, 0, 0, 100, 100), 100);
  EXPECT_EQ(CountPainted(second, 0, 0, 100, 100), 0);
  EXPECT_GT(CountPainted(second, 100, 0, 200, 100), 100);
  // Lifting the first letter by 30 pixels moves its pixels up.
  fx[0].alpha = 1.0f;
  fx[0].offsetPx = {0.0f, 30.0f};
  const Frame lifted = Draw(list);
  // Nothing may remain at the old height: the letter's lower part used to reach below row 40.
  EXPECT_EQ(CountPainted(lifted, 0, 0, 100, 40), 0);
  EXPECT_GT(CountPainted(lifted, 0, 60, 100, 100), 100);
}

TEST_F(UiTest, TextOutlineSurroundsTheLetters) {
  ASSERT_TRUE(TestFont().IsLoaded()) << "the shipped font is missing: " << FontPath();
  RenderList list = Empty(200, 100);
  engine::UIText& t = list.AddUIText("I", {100, 50}, 64.0f, {1, 1, 1, 1}, HAlign::Center,
                                     VAlign::Middle);
  t.outlinePx = 4.0f;
  t.outlineColor = {1, 0, 0, 1};
  const Frame f = Draw(list);
  // Walk right from the stem's middle: white, then red, then black.
  bool sawWhite = false, sawRedAfter = false, sawBlackAfter = false;
  // Each colour counts only after the one before it, so the red outline left of the stem is
  // ignored. Mixed pixels at the borders match none of the tests and are passed over.
  for (int x = 90; x < 130; ++x) {
    const glm::ivec4 p = f.At(x, 50);
    if (p.r > 240 && p.g > 240) sawWhite = true;
    else if (sawWhite && p.r > 200 && p.g < 40) sawRedAfter = true;
    else if (sawRedAfter && p.r < 10) sawBlackAfter = true;
  }
  EXPECT_TRUE(sawWhite);
  EXPECT_TRUE(sawRedAfter);
  EXPECT_TRUE(sawBlackAfter);
}

TEST_F(UiTest, WorldTextIsDrawnWhereItsModelPutsIt) {
  ASSERT_TRUE(TestFont().IsLoaded()) << "the shipped font is missing: " << FontPath();
  RenderList list = Empty(128, 128);
  LookAt(list, {0, 0, -3}, 1.0f);
  // Face the camera: text x must run along screen right, which is world -x here.
  glm::mat4 model(1.0f);
  // Turning x and z round together is a half turn about y. Negating x alone would mirror the text
  // and reverse its winding.
  model[0] = {-1, 0, 0, 0};
  model[2] = {0, 0, -1, 0};
  list.AddWorldText("88", model, 0.8f, {1, 1, 1, 1});
  const Frame f = Draw(list);
  // The model has no translation, so the text belongs around the origin, which this camera shows
  // in the middle of the frame.
  EXPECT_GT(CountPainted(f, 40, 40, 88, 88), 150);
  EXPECT_EQ(CountPainted(f, 0, 0, 128, 20), 0);
}

}  // namespace
}  // namespace rendertest
