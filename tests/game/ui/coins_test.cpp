// The coin flight: the burst's split of the reward, the arrival order and completion, the pool of
// coins, the control points per curve type and the curve itself.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "UiWorld.h"
#include "engine/core/Random.h"
#include "game/ui/coins/CoinTween.h"
#include "game/ui/coins/CoinTweenPanel.h"

using uiworld::Options;
using uiworld::UiWorld;

namespace {

// Fixture for the coin flights: a UI world without the game manager, a target under the UI root
// for the coins to fly to, and a listener that records each amount the panel reports. The tests
// launch coins with ShowCoins or ShowSingleCoin, tick the world at 64 frames a second, and compare
// landing frames, reported amounts and coin state. One panel serves a whole test, so its pool and
// the recorded amounts carry over from burst to burst.
class CoinFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options o;
    o.startUp = false;
    w = std::make_unique<UiWorld>(o);
    panel = w->coins;
    target = w->world.CreateObject("Target", &w->uiRoot->GetTransform());
    target->AddComponent<engine::RectTransform>()->SetAnchoredPosition({400.0f, 800.0f});
    // Without this listener the split of a reward would be invisible: the panel hands over one
    // amount per landed coin, and their order here is the landing order.
    panel->onReceivedCoin.Add(engine::Delegate<void(int)>::Lambda(this, [this](int v) { received.push_back(v); }));
  }
  // Ticks until no coin flies; answers, per coin, the frame on which it landed.
  std::map<const CoinTween*, int> FlyOut(int limit = 200) {
    // Frames count from 1 at the call, so it has to follow the launch directly for the numbers to
    // mean flight time. A coin already at rest is recorded on frame 1. If the limit runs out,
    // coins still flying are absent from the map.
    std::map<const CoinTween*, int> landed;
    for (int f = 1; f <= limit; ++f) {
      w->Tick();
      // The count check keeps the first frame on which a coin was seen at rest; without it later
      // frames would overwrite the landing.
      for (const auto& c : panel->coinTweens())
        if (c && !c->Flying() && !landed.count(c.Get())) landed[c.Get()] = f;
      bool any = false;
      for (const auto& c : panel->coinTweens()) any = any || (c && c->Flying());
      if (!any) break;
    }
    return landed;
  }

  // Held by pointer because the world can only be built in SetUp, once the options are set. The
  // panel and target pointers below point into it.
  std::unique_ptr<UiWorld> w;
  CoinTweenPanel* panel = nullptr;
  engine::SceneObject* target = nullptr;
  std::vector<int> received;
};

TEST_F(CoinFlightTest, ABurstSplitsTheAmountAndCompletesWhenCoinZeroLands) {
  const struct {
    // The amount is divided by 20 coins, truncating toward zero, and the last arrival carries the
    // remainder: 50 gives 19 times 2 plus 12, 7 gives 19 zeros plus 7, and -45 gives 19 times -2
    // plus -7.
    int amount, each, last;
  } cases[] = {{50, 2, 12}, {7, 0, 7}, {-45, -2, -7}, {20, 1, 1}};
  for (const auto& c : cases) {
    received.clear();
    int completions = 0;
    size_t receivedAtCompletion = 0;
    panel->ShowCoins(glm::vec2(-170.0f, 0.0f), &target->GetTransform(), c.amount, 1, [&] {
      ++completions;
      // Sampling the count inside the callback shows that the last amount is reported before the
      // completion runs, not after it.
      receivedAtCompletion = received.size();
    }, 1.0f);
    const std::map<const CoinTween*, int> landed = FlyOut();
    ASSERT_EQ(received.size(), 20u) << c.amount;
    for (int i = 0; i < 19; ++i) EXPECT_EQ(received[static_cast<size_t>(i)], c.each) << c.amount;
    EXPECT_EQ(received.back(), c.last) << c.amount;
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(receivedAtCompletion, 20u) << "the completion comes with the last coin";
    w->TickSeconds(0.4f);  // the pops fade out and the coins go back to the pool
  }
}

TEST_F(CoinFlightTest, CoinsLandInReverseIndexOrderCoinZeroAfterOneSecond) {
  panel->ShowCoins(glm::vec2(0.0f), &target->GetTransform(), 50, 1, nullptr, 1.0f);
  // The list is copied before the flight so that each coin can be matched to its index afterwards.
  // The lookup with at throws if a coin never landed.
  const std::vector<engine::Ref<CoinTween>> coins = panel->coinTweens();
  const std::map<const CoinTween*, int> landed = FlyOut();
  ASSERT_EQ(coins.size(), 20u);
  std::map<int, int> frameOfIndex;
  for (const auto& c : coins) frameOfIndex[c->index] = landed.at(c.Get());
  EXPECT_EQ(frameOfIndex[0], 64);                      // 1 s at 64 frames a second
  EXPECT_EQ(frameOfIndex[19], 23);                     // 1 / 2.9 s, rounded up to a frame
  // Ties are allowed because landing times are rounded up to whole frames, so neighbouring coins
  // can share one.
  for (int i = 0; i < 19; ++i) EXPECT_GE(frameOfIndex[i], frameOfIndex[i + 1]) << i;
}

TEST_F(CoinFlightTest, ArrivedCoinsPopFadeAndReturnToThePool) {
  panel->ShowCoins(glm::vec2(0.0f), &target->GetTransform(), 20, 0, nullptr, 1.0f);
  FlyOut();
  CoinTween* coin = panel->coinTweens()[0].Get();
  EXPECT_TRUE(coin->GameObject().ActiveSelf());  // still popping
  w->TickSeconds(0.32f);
  EXPECT_FALSE(coin->GameObject().ActiveSelf());
  // Doubled scale and zero alpha are what the pop leaves on a pooled coin, so a relaunch has to
  // reset both.
  EXPECT_EQ(coin->GetTransform().LocalScale(), glm::vec3(2.0f));
  EXPECT_EQ(coin->image()->Alpha(), 0.0f);

  // Reused: opaque white at scale 1 at the start, whatever the last flight left.
  const glm::vec3 start(0.5f, -0.25f, 10.0f);
  // The vec3 overload takes a world position, which the coin must hold right after the call,
  // before any tick.
  CoinTween* again = panel->ShowSingleCoin(start, &target->GetTransform(), 5, 0, 2.0f, nullptr, 1.0f);
  EXPECT_EQ(again, coin);
  EXPECT_EQ(coin->image()->color, glm::vec4(1.0f));
  EXPECT_EQ(coin->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(coin->GetTransform().Position(), start);
  // The face colour of the template is kept as the tint, so the white coin still draws gold.
  EXPECT_GT(coin->image()->Tint().r, coin->image()->Tint().b);
}

TEST_F(CoinFlightTest, BackToBackBurstsUseFortyCoinsAndALaterOneReusesThem) {
  panel->ShowCoins(glm::vec2(0.0f), &target->GetTransform(), 50, 1, nullptr, 1.0f);
  // Launched before any tick, so all 20 coins of the first burst are still flying and the pool has
  // to grow to 40 instead of reusing them.
  panel->ShowCoins(glm::vec2(0.0f), &target->GetTransform(), 50, 1, nullptr, 1.0f);
  std::set<const CoinTween*> distinct;
  for (const auto& c : panel->coinTweens()) distinct.insert(c.Get());
  EXPECT_EQ(distinct.size(), 40u);
  EXPECT_EQ(panel->tweenParentTrans()->ChildCount(), 40);
  FlyOut();
  w->TickSeconds(0.4f);
  panel->ShowCoins(glm::vec2(0.0f), &target->GetTransform(), 50, 1, nullptr, 1.0f);
  EXPECT_EQ(panel->coinTweens().size(), 40u);
  FlyOut();
  // Three bursts of 20 coins, one report per coin, whether the coin was new or reused.
  EXPECT_EQ(received.size(), 60u);
}

TEST_F(CoinFlightTest, ASingleCoinAtTwiceTheSpeedLandsInHalfTheTime) {
  int done = 0;
  panel->ShowSingleCoin(glm::vec2(0.0f), &target->GetTransform(), 9, 0, 2.0f, [&] { ++done; }, 1.0f);
  // One second at speed 2 is half a second, or 32 frames, so after 31 the coin must still be in
  // the air.
  w->Tick(31);
  EXPECT_EQ(done, 0);
  w->Tick();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(received, std::vector<int>{9});
}

TEST_F(CoinFlightTest, AMovingTargetIsFollowed) {
  CoinTween* coin = panel->ShowSingleCoin(glm::vec3(0.0f), &target->GetTransform(), 1, 0, 1.0f, nullptr, 1.0f);
  w->TickSeconds(0.5f);
  // The target jumps at the middle of a one-second flight. The coin ends near the new place only
  // if it reads the target's position while flying rather than once at launch.
  target->GetComponent<engine::RectTransform>()->SetAnchoredPosition({-400.0f, -800.0f});
  w->TickSeconds(0.6f);
  const glm::vec3 end = target->GetTransform().Position();
  EXPECT_LT(glm::distance(coin->GetTransform().Position(), end), 0.5f);
}

TEST_F(CoinFlightTest, AStartGivenAsAnAnchoredPositionGoesThroughTheTempRect) {
  // The vec2 overload takes an anchored position. The panel puts it on its temporary rectangle and
  // uses that rectangle's world position as the coin's start.
  CoinTween* coin = panel->ShowSingleCoin(glm::vec2(-170.0f, 30.0f), &target->GetTransform(), 1, 0, 1.0f, nullptr, 1.0f);
  EXPECT_EQ(panel->tempRect()->AnchoredPosition(), glm::vec2(-170.0f, 30.0f));
  EXPECT_EQ(coin->startPos, panel->tempRect()->GetTransform().Position());
}

TEST_F(CoinFlightTest, WithoutFlightTimeACoinLandsAtOnce) {
  int done = 0;
  panel->ShowSingleCoin(glm::vec3(0.0f), &target->GetTransform(), 3, 0, 1.0f, [&] { ++done; }, 0.0f);
  w->Tick();
  EXPECT_EQ(done, 1);
}

TEST(CoinTween, TheCurveRunsFromStartThroughItsControlToTheEnd) {
  const glm::vec3 a(0, 0, 0), c(2, 4, 0), e(4, 0, 2);
  EXPECT_EQ(CoinTween::GetBezierPos(0.0f, a, c, e), a);
  EXPECT_EQ(CoinTween::GetBezierPos(1.0f, a, c, e), e);
  // At t = 0.5 the quadratic weights are 0.25, 0.5 and 0.25, which gives (2, 2, 0.5). These
  // weights are exact in binary, so plain equality holds.
  EXPECT_EQ(CoinTween::GetBezierPos(0.5f, a, c, e), 0.25f * a + 0.5f * c + 0.25f * e);
}

// ---- control points -------------------------------------------------------------------------------

struct Bounds {
  // Inclusive limits of the offset from the panel's control point. The y offset is a whole number
  // for every type; integralDx tells whether x is too.
  int type;
  float dxMin, dxMax, dyMin, dyMax;
  bool integralDx;
};

const Bounds kTypes[] = {
    {1, -1.5f, 1.5f, -2, -1, false}, {2, -2, 3, -3, -1, true}, {3, -5, 6, -3, 2, true},
    {4, -5, 6, -3, -1, true},        {5, -5, 7, -8, -1, true},
};

TEST(CoinControlPoints, EachTypeDrawsInItsRangesInCameraSpace) {
  UiWorld w;
  CoinTweenPanel* panel = w.coins;
  ASSERT_EQ(panel->canvasRenderMode(), engine::CanvasRenderMode::ScreenSpaceCamera);
  const glm::vec3 p = panel->bezierControlPoint()->Position();
  // Types outside 1 to 5 give the control point itself, with no random offset.
  EXPECT_EQ(panel->GetBezierPosByType(0), p);
  EXPECT_EQ(panel->GetBezierPosByType(9), p);
  for (const Bounds& b : kTypes) {
    std::set<float> dys;
    for (int i = 0; i < 400; ++i) {
      const glm::vec3 d = panel->GetBezierPosByType(b.type) - p;
      EXPECT_GE(d.x, b.dxMin - 1e-4f) << b.type;
      EXPECT_LE(d.x, b.dxMax + 1e-4f) << b.type;
      EXPECT_GE(d.y, b.dyMin - 1e-4f) << b.type;
      EXPECT_LE(d.y, b.dyMax + 1e-4f) << b.type;
      EXPECT_NEAR(d.y, std::round(d.y), 1e-4f) << b.type;
      if (b.integralDx) EXPECT_NEAR(d.x, std::round(d.x), 1e-4f) << b.type;
      EXPECT_EQ(d.z, 0.0f);
      // Rounding keeps the float noise left by subtracting p from splitting one step into two set
      // entries.
      dys.insert(std::round(d.y));
    }
    // Each whole step must turn up, both ends included: type 5 runs from -8 to -1, which is 8
    // values. The 400 draws make a missed one very unlikely.
    EXPECT_EQ(dys.size(), static_cast<size_t>(b.dyMax - b.dyMin + 1)) << b.type;
  }
}

TEST(CoinControlPoints, OffACameraSpaceCanvasTheOffsetsAreAHundredTimesLarger) {
  std::vector<glm::vec3> offsets[2];
  const engine::CanvasRenderMode modes[2] = {engine::CanvasRenderMode::ScreenSpaceCamera,
                                             engine::CanvasRenderMode::ScreenSpaceOverlay};
  for (int m = 0; m < 2; ++m) {
    Options o;
    o.renderMode = modes[m];
    o.startUp = false;
    UiWorld w(o);
    EXPECT_EQ(w.coins->canvasRenderMode(), modes[m]);
    const glm::vec3 p = w.coins->bezierControlPoint()->Position();
    // Seeding after the world is built gives both modes the same draws, whatever the construction
    // used up. Offsets are compared instead of positions, because the control point may stand
    // elsewhere in each mode.
    engine::Random::Seed(99);
    for (int type = 1; type <= 5; ++type) offsets[m].push_back(w.coins->GetBezierPosByType(type) - p);
  }
  for (size_t i = 0; i < offsets[0].size(); ++i) {
    EXPECT_NEAR(offsets[1][i].x, offsets[0][i].x * 100.0f, 1e-2f) << i;
    EXPECT_NEAR(offsets[1][i].y, offsets[0][i].y * 100.0f, 1e-2f) << i;
  }
}

}  // namespace
