// Cracks: laying a chain of segments, the order in which their shapes open, side cracks, closing,
// and giving a crack back to its pool at any point of its opening.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "game/obstacles/Crack.h"
#include "game/obstacles/CrackControl.h"
#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {

Options Plain() {
  Options o;
  o.withCamera = false;
  return o;
}

CrackControl* TakeCrack(glm::vec3 at, glm::vec3 forward) {
  CrackControl* c = ObjectPool::Instance().Instantiate<CrackControl>(CrackControl::crackPath, at, glm::quat(1, 0, 0, 0));
  if (c) c->GetTransform().SetForward(forward);
  return c;
}

// The (segment, shape) pairs whose openness is above zero.
std::vector<std::pair<int, int>> OpenShapes(const CrackControl& c) {
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i < c.cracks.size(); ++i)
    for (int k = 0; k < c.cracks[i]->blendShapeCount; ++k)
      if (c.cracks[i]->GetBlendShape(k) > 0.0f) out.emplace_back(static_cast<int>(i), k);
  return out;
}

}  // namespace

TEST(Crack, StoresOpennessInvertedOnBothRenderers) {
  GameWorld g(Plain());
  CrackControl* c = TakeCrack({0, 0, 0}, {0, 0, 1});
  ASSERT_NE(c, nullptr);
  c->StartRoutine(c->CrackOpen(true));
  Crack& seg = *c->cracks.at(0);
  seg.SetBlendShape(2, 30.0f);
  EXPECT_EQ(seg._crack->GetBlendShapeWeight(2), 70.0f);
  EXPECT_EQ(seg._crackMask->GetBlendShapeWeight(2), 70.0f);
  EXPECT_EQ(seg.GetBlendShape(2), 30.0f);
  EXPECT_EQ(seg._crack->BlendShapeCount(), seg.blendShapeCount);
  EXPECT_THROW(seg.Corner(seg.blendShapeCount + 3), std::out_of_range);
}

TEST(Crack, ShowsItsRenderersOnlyWhileAShapeIsOpen) {
  GameWorld g(Plain());
  CrackControl* c = TakeCrack({0, 0, 0}, {0, 0, 1});
  ASSERT_NE(c, nullptr);
  c->StartRoutine(c->CrackOpen(true));
  ASSERT_GE(c->cracks.size(), 2u);
  Crack& seg = *c->cracks.back();
  for (int k = 0; k < seg.blendShapeCount; ++k) seg.SetBlendShape(k, 0.0f);
  EXPECT_FALSE(seg._crack->Enabled());
  EXPECT_FALSE(seg._crackMask->Enabled());
  seg.SetBlendShape(1, 0.5f);
  EXPECT_TRUE(seg._crack->Enabled());
  EXPECT_TRUE(seg._crackMask->Enabled());
  seg.SetBlendShape(1, 0.0f);
  EXPECT_FALSE(seg._crack->Enabled());
  // Opening through the crack's own routine shows the segments as their shapes open.
  g.Tick(200);
  for (const auto& s : c->cracks) {
    bool open = false;
    for (int k = 0; k < s->blendShapeCount; ++k) open = open || s->GetBlendShape(k) > 0.0f;
    EXPECT_EQ(s->_crack->Enabled(), open);
    EXPECT_EQ(s->_crackMask->Enabled(), open);
  }
  g.ExpectNoFailures();
}

TEST(CrackControl, LaysSegmentsEndToEndAlongTheLastCornerOfEach) {
  GameWorld g(Plain());
  CrackControl* c = TakeCrack({1, 0, 2}, {-1, 0, 0});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->range, 3.0f);
  c->StartRoutine(c->CrackOpen(true));
  // All laid in the first step: three segments of length 1, each one further along the previous
  // segment's last corner, all closed, under this control.
  ASSERT_EQ(c->cracks.size(), 3u);
  glm::vec3 p{1, 0, 2};
  for (size_t i = 0; i < 3; ++i) {
    Crack& seg = *c->cracks[i];
    ExpectVec(seg.GetTransform().Position(), p);
    ExpectVec(seg.GetTransform().Forward(), {-1, 0, 0});
    EXPECT_EQ(seg.GetTransform().Parent(), &c->GetTransform());
    EXPECT_EQ(seg.GameObject().Name(), "CrackSegment");
    p += seg.Corner(seg.blendShapeCount - 1).Forward() * static_cast<float>(seg.length);
  }
  // The chain bends with the corners: the second segment is not straight ahead of the first.
  EXPECT_GT(std::abs(c->cracks[2]->GetTransform().Position().z - 2.0f), 1e-3f);
}

TEST(CrackControl, SegmentCountIsTheRoundedRangeOverTheLength) {
  GameWorld g(Plain());
  auto& assets = engine::Assets::Instance();
  ASSERT_TRUE(assets.LoadPrefabFromText("Test/LongSegment", R"({"prefab": {"name": "LongSegment",
      "components": [{"type": "Crack", "length": 2, "blendShapeCount": 2, "_crack": "#s", "_crackMask": "#m",
                      "corners": ["#c0", "#c1"]}],
      "children": [{"id": "s", "components": [{"type": "SkinnedMeshRenderer", "mesh": "crack:shapes=2"}]},
                   {"id": "m", "components": [{"type": "SkinnedMeshRenderer", "mesh": "crack_mask:shapes=2"}]},
                   {"id": "c0"}, {"id": "c1", "position": [0, 0, 1]}]}})"))
      << assets.LastError();
  Crack* longSeg = assets.Load<Crack>("Test/LongSegment");
  struct Case {
    float range;
    size_t unitSegments, longSegments;
  };
  // Halves go to the even neighbour; below 1 nothing is laid.
  for (const Case k : {Case{3, 3, 2}, Case{2.5f, 2, 1}, Case{3.5f, 4, 2}, Case{0.4f, 0, 0}, Case{1, 1, 1}}) {
    SCOPED_TRACE(k.range);
    CrackControl* a = TakeCrack({0, 0, 0}, {0, 0, 1});
    a->range = k.range;
    a->StartRoutine(a->CrackOpen(true));
    EXPECT_EQ(a->cracks.size(), k.unitSegments);
    CrackControl* b = TakeCrack({0, 0, 10}, {0, 0, 1});
    b->crackPrefab = longSeg;
    b->range = k.range;
    b->StartRoutine(b->CrackOpen(true));
    EXPECT_EQ(b->cracks.size(), k.longSegments);
    if (k.longSegments == 2) ExpectVec(b->cracks[1]->GetTransform().Position(), {0, 0, 12});
    ObjectPool::Instance().Destory(a);
    ObjectPool::Instance().Destory(b);
  }
  g.ExpectNoFailures();
}

TEST(CrackControl, OpensShapesInChainOrderWithSeamsAsOneAndEndsShut) {
  GameWorld g(Plain());
  CrackControl* c = TakeCrack({0, 0, 0}, {0, 0, 1});
  c->openValue = 100.0f;
  c->speed = 2.0f;  // 1/64 s frames: lerp grows by exactly 1/32 a frame, 32 frames a shape
  c->StartRoutine(c->CrackOpen(true));
  ASSERT_EQ(c->cracks.size(), 3u);

  // Each shape's openness passes through 100 * lerp frame by frame, then ends exactly at 100.
  Crack& s0 = *c->cracks[0];
  for (int f = 1; f <= 31; ++f) {
    g.Tick();
    EXPECT_FLOAT_EQ(s0.GetBlendShape(1), 100.0f * f / 32.0f) << "frame " << f;
  }
  g.Tick();
  EXPECT_EQ(s0.GetBlendShape(1), 100.0f);

  // Record the order in which shapes start to open.
  std::vector<std::pair<int, int>> order = {{0, 1}};
  std::vector<std::pair<int, int>> seen = OpenShapes(*c);
  for (int f = 0; f < 400; ++f) {
    g.Tick();
    for (const auto& s : OpenShapes(*c))
      if (std::find(seen.begin(), seen.end(), s) == seen.end()) {
        seen.push_back(s);
        order.push_back(s);
      }
  }
  const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                                                     {1, 3}, {2, 0}, {2, 1}, {2, 2}};
  EXPECT_EQ(order, expected);
  // A seam opens as one: segment 0's last shape together with segment 1's first, frame by frame.
  EXPECT_EQ(c->cracks[0]->GetBlendShape(3), c->cracks[1]->GetBlendShape(0));
  for (size_t i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) {
      const bool end = (i == 0 && k == 0) || (i == 2 && k == 3);
      EXPECT_EQ(c->cracks[i]->GetBlendShape(k), end ? 0.0f : 100.0f) << i << "/" << k;
    }
  EXPECT_TRUE(c->crackControls.empty());
  g.ExpectNoFailures();
}

TEST(CrackControl, MainCrackBranchesSideCracksThatNeverBranch) {
  GameWorld g(Plain());
  // Eight openings, each with a one-in-two chance of a side crack; replay the same draws to know
  // how many to expect (nothing else in this world draws from the random source).
  const std::uint64_t seed = 4242;
  engine::Random::Seed(seed);
  int expected = 0;
  for (int attempt = 0; attempt < 8; ++attempt)
    if (engine::Random::Value() < 0.5f) {
      ++expected;
      engine::Random::Range(-45.0f, 45.0f);
      engine::Random::Range(0.0f, 1.0f);
      engine::Random::Range(2, 4);
    }
  ASSERT_GT(expected, 0);

  CrackControl* c = TakeCrack({0, 0, 0}, {0, 0, 1});
  c->speed = 8.0f;
  engine::Random::Seed(seed);
  c->StartRoutine(c->CrackOpen(false));
  g.Tick(300);
  ASSERT_EQ(static_cast<int>(c->crackControls.size()), expected);
  for (const auto& ref : c->crackControls) {
    CrackControl& side = *ref;
    EXPECT_EQ(side.GetTransform().Parent(), &c->GetTransform());
    EXPECT_TRUE(side.range == 2.0f || side.range == 3.0f) << side.range;
    EXPECT_GE(side.openValue, 0.25f * c->openValue);
    EXPECT_LE(side.openValue, 0.5f * c->openValue);
    EXPECT_EQ(side.speed, 3.0f);  // the resource's speed, not its parent's
    EXPECT_EQ(side.cracks.size(), static_cast<size_t>(side.range));
    EXPECT_TRUE(side.crackControls.empty());
    // It starts at a corner of the main crack, turned at most 45 degrees from that corner.
    bool atCorner = false;
    for (const auto& segRef : c->cracks)
      for (int k = 0; k < segRef->blendShapeCount; ++k) {
        const engine::Transform& corner = segRef->Corner(k);
        if (glm::distance(corner.Position(), side.GetTransform().Position()) < 1e-4f) {
          atCorner = true;
          EXPECT_GE(glm::dot(corner.Forward(), side.GetTransform().Forward()), std::cos(glm::radians(45.0f)) - 1e-4f);
        }
      }
    EXPECT_TRUE(atCorner);
  }
  g.ExpectNoFailures();
}

TEST(CrackControl, GivenBackMidOpeningItReturnsEverythingAndComesBackClosed) {
  GameWorld g(Plain());
  engine::Random::Seed(9);
  CrackControl* c = TakeCrack({0, 0, 0}, {1, 0, 0});
  const float resourceOpen = c->openValue;
  const float resourceRange = c->range;
  c->speed = 4.0f;
  c->StartRoutine(c->CrackOpen(false));
  g.Tick(70);  // a few shapes in, with whatever side cracks branched so far
  ASSERT_FALSE(c->crackControls.empty()) << "seed 9 branches early";
  const size_t sides = c->crackControls.size();
  std::vector<engine::SceneObject*> parts;
  for (const auto& s : c->cracks) parts.push_back(&s->GameObject());
  for (const auto& s : c->crackControls) {
    parts.push_back(&s->GameObject());
    for (const auto& ss : s->cracks) parts.push_back(&ss->GameObject());
  }
  const std::vector<std::pair<int, int>> openBefore = OpenShapes(*c);
  c->openValue = 12.0f;  // as a side crack would have it
  c->range = 2.0f;

  ObjectPool::Instance().Destory(c);
  EXPECT_FALSE(c->GameObject().ActiveSelf());
  EXPECT_TRUE(c->cracks.empty());
  EXPECT_TRUE(c->crackControls.empty());
  EXPECT_EQ(c->openValue, resourceOpen);
  EXPECT_EQ(c->range, resourceRange);
  for (engine::SceneObject* p : parts) {
    EXPECT_FALSE(p->ActiveSelf()) << p->Name();
    EXPECT_NE(p->GetTransform().Parent(), &c->GetTransform()) << p->Name();
  }
  EXPECT_EQ(g.Parked("CrackSegment"), static_cast<int>(parts.size() - sides));
  EXPECT_EQ(g.Parked("CrackControl"), static_cast<int>(sides + 1));
  // Its routine stopped where it was: the parked segments keep their weights from now on.
  std::vector<float> weights;
  for (engine::SceneObject* p : parts)
    if (auto* seg = p->GetComponent<Crack>())
      for (int k = 0; k < seg->blendShapeCount; ++k) weights.push_back(seg->GetBlendShape(k));
  g.Tick(30);
  size_t w = 0;
  for (engine::SceneObject* p : parts)
    if (auto* seg = p->GetComponent<Crack>())
      for (int k = 0; k < seg->blendShapeCount; ++k) EXPECT_EQ(seg->GetBlendShape(k), weights[w++]);

  // Handed out again it starts from closed segments and opens anew.
  CrackControl* again = TakeCrack({5, 0, 5}, {0, 0, 1});
  ASSERT_EQ(again, c);  // the first free control in the pool
  again->StartRoutine(again->CrackOpen(true));
  ASSERT_EQ(again->cracks.size(), 3u);
  for (const auto& s : again->cracks)
    for (int k = 0; k < s->blendShapeCount; ++k) EXPECT_EQ(s->GetBlendShape(k), 0.0f);
  EXPECT_FALSE(openBefore.empty());
  g.ExpectNoFailures();
}

TEST(CrackControl, WakeCapturesTheFirstValuesAndNeverOverwrites) {
  GameWorld g(Plain());
  EXPECT_EQ(CrackControl::_openValue, 0.0f);
  CrackControl* first = TakeCrack({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(CrackControl::_openValue, first->openValue);
  EXPECT_EQ(CrackControl::_range, first->range);
  const float open = first->openValue;
  // Another control with other values does not change the captured defaults.
  first->openValue = 5.0f;
  first->range = 7.0f;
  first->Wake();
  EXPECT_EQ(CrackControl::_openValue, open);
  EXPECT_EQ(CrackControl::_range, 3.0f);
  // A side crack given back and handed out as a main crack has the resource's values again.
  ObjectPool::Instance().Destory(first);
  CrackControl* main = TakeCrack({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(main, first);
  EXPECT_EQ(main->openValue, open);
  EXPECT_EQ(main->range, 3.0f);
}

TEST(CrackControl, CloseShutsSegmentsAndSideCracksThenGivesThemBack) {
  GameWorld g(Plain());
  engine::Random::Seed(9);
  CrackControl* c = TakeCrack({0, 0, 0}, {0, 0, 1});
  c->speed = 16.0f;
  c->StartRoutine(c->CrackOpen(false));
  g.Tick(200);
  ASSERT_FALSE(c->crackControls.empty());
  CrackControl* side = c->crackControls.front().Get();
  Crack* seg = c->cracks[1].Get();
  const float open = seg->GetBlendShape(1);
  ASSERT_GT(open, 0.0f);
  c->Close();
  // The first pass multiplies by 1; then the openness shrinks frame by frame.
  EXPECT_EQ(seg->GetBlendShape(1), open);
  g.Tick(32);
  EXPECT_LT(seg->GetBlendShape(1), open * 0.6f);
  g.Tick(40);
  // Given back: segments and side cracks parked, the control itself stays, active and empty.
  EXPECT_TRUE(c->cracks.empty());
  EXPECT_TRUE(c->crackControls.empty());
  EXPECT_TRUE(c->GameObject().ActiveSelf());
  EXPECT_FALSE(seg->GameObject().ActiveSelf());
  EXPECT_FALSE(side->GameObject().ActiveSelf());
  EXPECT_LT(seg->GetBlendShape(1), 1.0f);
  g.ExpectNoFailures();
}
