// The tween system through the generic float front end: exact ends, completion once, kill, order of
// writes on one target, dead targets, time scale, callbacks that start or kill tweens, reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/FloatTweens.h"
#include "engine/tween/Tweens.h"

using engine::Ease;
using engine::TweenHandle;
using engine::Tweens;

namespace {

// A target with four floats; every write is logged with the writing tween's channel.
struct Gauge : engine::Object {
  float v[4] = {};
  std::vector<int> writes;
};

void WriteGauge(void* ctx, int channel, const float* values) {
  auto* g = static_cast<Gauge*>(ctx);
  g->v[0] = values[0];
  g->writes.push_back(channel);
}
void WriteGauge2(void* ctx, int, const float* values) {
  auto* g = static_cast<Gauge*>(ctx);
  g->v[0] = values[0];
  g->v[1] = values[1];
}

engine::TweenBuilder Tween(Gauge& g, float to, float duration, int channel = 0) {
  return engine::tween::Floats<1>(g, [&g](float* out) { out[0] = g.v[0]; }, {to}, duration, &WriteGauge, &g,
                                  channel);
}

class TweensTest : public ::testing::Test {
 protected:
  TweensTest() { world.SetFixedFrameTime(0.25f); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.0f);
  }
  engine::World world;
  Tweens& tweens = Tweens::Instance();
};

}  // namespace

TEST_F(TweensTest, FinishedTweenWritesItsExactEndAndCompletesOnce) {
  struct Timing {
    float duration;
    float frame;
  };
  // Durations that frames hit exactly, overshoot by a little, and overshoot in one frame.
  const Timing cases[] = {{1.0f, 0.25f}, {1.0f, 0.3f}, {0.1f, 0.25f}, {0.7f, 1.0f / 60.0f}};
  for (const Timing& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << " frame " << c.frame);
    world.SetFixedFrameTime(c.frame);
    // From 37.3 to 0.01: a lerp at progress 1 would give 0.00999832, not the target.
    Gauge g;
    g.v[0] = 37.3f;
    int completions = 0;
    float valueAtCompletion = 0.0f;
    TweenHandle h = Tween(g, 0.01f, c.duration).SetEase(Ease::InOutSine).OnComplete([&] {
      ++completions;
      valueAtCompletion = g.v[0];
    });
    EXPECT_TRUE(tweens.IsActive(h));
    const int frames = static_cast<int>(c.duration / c.frame) + 5;
    for (int i = 0; i < frames; ++i) world.Tick(0.0f);
    EXPECT_EQ(g.v[0], 0.01f);
    EXPECT_EQ(valueAtCompletion, 0.01f);  // the end value is written before the completion runs
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsActive(h));
    EXPECT_FALSE(tweens.Kill(h));
  }
}

TEST_F(TweensTest, StartValueIsReadAtCreationAndTheDefaultEaseIsOutQuad) {
  Gauge g;
  g.v[0] = 2.0f;
  Tween(g, 6.0f, 1.0f);
  g.v[0] = 100.0f;  // changed after creation: the tween still runs from 2
  Frames(2);        // half way
  EXPECT_FLOAT_EQ(g.v[0], 2.0f + 4.0f * 0.75f);
}

TEST_F(TweensTest, ZeroDurationCompletesOnTheNextStepWithTheExactValue) {
  Gauge g;
  g.v[0] = 1.0f;
  int completions = 0;
  TweenHandle h = Tween(g, 0.3f, 0.0f).OnComplete([&] { ++completions; });
  EXPECT_EQ(g.v[0], 1.0f);  // nothing is written at creation
  EXPECT_TRUE(tweens.IsActive(h));
  Frames(1);
  EXPECT_EQ(g.v[0], 0.3f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tweens.IsActive(h));
}

TEST_F(TweensTest, KillStopsWhereItIsWithoutCompletion) {
  Gauge g;
  int completions = 0;
  auto captured = std::make_shared<int>(0);
  TweenHandle h = Tween(g, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&, captured] { ++completions; });
  Frames(2);
  EXPECT_FLOAT_EQ(g.v[0], 5.0f);
  EXPECT_EQ(captured.use_count(), 2);
  EXPECT_TRUE(tweens.Kill(h));
  EXPECT_EQ(captured.use_count(), 1);  // the completion's captures are released at once
  EXPECT_FALSE(tweens.IsActive(h));
  EXPECT_FALSE(tweens.Kill(h));
  Frames(6);
  EXPECT_FLOAT_EQ(g.v[0], 5.0f);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweensTest, TweensOnOneTargetWriteInCreationOrderEvenInReusedSlots) {
  Gauge g;
  TweenHandle a = Tween(g, 1.0f, 1.0f, 1);
  Tween(g, 2.0f, 1.0f, 2);
  Tween(g, 3.0f, 1.0f, 3);
  Frames(1);
  EXPECT_EQ(g.writes, (std::vector<int>{1, 2, 3}));
  // The first tween's slot is freed and handed to the next one created, which must still write
  // last: order is creation order, not slot order.
  ASSERT_TRUE(tweens.Kill(a));
  TweenHandle d = Tween(g, 4.0f, 2.0f, 4);
  EXPECT_EQ(d.index, a.index);
  EXPECT_NE(d.generation, a.generation);
  EXPECT_FALSE(tweens.IsActive(a));  // the old handle does not name the new tween
  EXPECT_FALSE(tweens.Kill(a));
  EXPECT_TRUE(tweens.IsActive(d));
  g.writes.clear();
  Frames(1);
  EXPECT_EQ(g.writes, (std::vector<int>{2, 3, 4}));
  // On the second of these frames 2 and 3 finish and write their end values; 4 still writes last.
  g.writes.clear();
  Frames(2);
  EXPECT_EQ(g.writes, (std::vector<int>{2, 3, 4, 2, 3, 4}));
  EXPECT_LT(g.v[0], 3.0f);
  Frames(5);
  EXPECT_EQ(g.v[0], 4.0f);
}

TEST_F(TweensTest, TweenOnADeletedObjectStopsSilently) {
  auto gauge = std::make_unique<Gauge>();
  int completions = 0;
  TweenHandle h = Tween(*gauge, 1.0f, 1.0f).OnComplete([&] { ++completions; });
  Frames(1);
  EXPECT_EQ(gauge->writes.size(), 1u);
  gauge.reset();  // the memory is gone: the tween must not write into it (the sanitizer build checks)
  EXPECT_FALSE(tweens.IsActive(h));
  Frames(8);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweensTest, TimeScaleZeroFreezesScaledTweensOnly) {
  Gauge scaled, unscaled;
  Tween(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
  Tween(unscaled, 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaledTime();
  Frames(1);
  engine::Time::SetTimeScale(0.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(scaled.v[0], 0.25f);
  EXPECT_FLOAT_EQ(unscaled.v[0], 0.75f);
  Frames(20);
  EXPECT_FLOAT_EQ(scaled.v[0], 0.25f);
  EXPECT_EQ(unscaled.v[0], 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 1);
  engine::Time::SetTimeScale(0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(scaled.v[0], 0.5f);
}

TEST_F(TweensTest, CompletionStartsTheNextTweenWhichFirstStepsNextFrame) {
  Gauge g;
  std::vector<TweenHandle> chained;
  Tween(g, 1.0f, 0.25f, 1).OnComplete([&] {
    chained.push_back(Tween(g, 5.0f, 0.5f, 2).SetEase(Ease::Linear));
  });
  Frames(1);
  ASSERT_EQ(chained.size(), 1u);
  EXPECT_EQ(g.v[0], 1.0f);  // the new tween read 1 and has not written yet
  EXPECT_EQ(g.writes, (std::vector<int>{1}));
  EXPECT_TRUE(tweens.IsActive(chained[0]));
  Frames(1);
  EXPECT_FLOAT_EQ(g.v[0], 3.0f);
  Frames(1);
  EXPECT_EQ(g.v[0], 5.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweensTest, CompletionMayKillOtherTweensAndItsOwnHandleIsNoLongerActive) {
  // Creation order: earlier (has stepped when the completion runs), self, later (not yet stepped).
  Gauge earlierG, selfG, laterG;
  TweenHandle earlier = Tween(earlierG, 1.0f, 1.0f);
  TweenHandle self, later;
  bool activeInside = true, killedInside = true;
  self = Tween(selfG, 1.0f, 0.25f).OnComplete([&] {
    activeInside = tweens.IsActive(self);
    killedInside = tweens.Kill(self);
    EXPECT_TRUE(tweens.Kill(earlier));
    EXPECT_TRUE(tweens.Kill(later));
  });
  later = Tween(laterG, 1.0f, 1.0f);
  Frames(1);
  EXPECT_FALSE(activeInside);
  EXPECT_FALSE(killedInside);
  EXPECT_EQ(selfG.v[0], 1.0f);
  EXPECT_EQ(earlierG.writes.size(), 1u);  // wrote before the completion ran
  EXPECT_TRUE(laterG.writes.empty());     // killed before its turn
  EXPECT_FALSE(tweens.IsActive(earlier));
  EXPECT_FALSE(tweens.IsActive(later));
  EXPECT_EQ(tweens.ActiveCount(), 0);
  Frames(3);
  EXPECT_EQ(earlierG.writes.size(), 1u);
  EXPECT_TRUE(laterG.writes.empty());
}

TEST_F(TweensTest, CompletionCapturesAreStoredAndReleasedByTheirSize) {
  struct Big {
    std::shared_ptr<int> token;
    char bulk[120] = {};
  };
  auto token = std::make_shared<int>(0);
  Gauge g;
  int small = 0, big = 0;
  Tween(g, 1.0f, 0.25f).OnComplete([&small, token] { ++small; });
  Big payload{token};
  Tween(g, 1.0f, 0.25f).OnComplete([&big, payload] { big += payload.bulk[0] + 1; });
  EXPECT_EQ(token.use_count(), 4);  // local, payload, the small capture, the big capture
  Frames(1);
  EXPECT_EQ(small, 1);
  EXPECT_EQ(big, 1);
  EXPECT_EQ(token.use_count(), 2);  // both completions destroyed after running
  // An engine::Delegate is a completion too.
  struct Counter {
    int hits = 0;
    void Hit() { ++hits; }
  } counter;
  Tween(g, 1.0f, 0.0f).OnComplete(engine::Delegate<void()>::Bind<&Counter::Hit>(&counter));
  Frames(1);
  EXPECT_EQ(counter.hits, 1);
}

TEST_F(TweensTest, ASecondCompletionReplacesTheFirst) {
  Gauge g;
  auto token = std::make_shared<int>(0);
  int first = 0, second = 0;
  Tween(g, 1.0f, 0.25f).OnComplete([&first, token] { ++first; }).OnComplete([&second] { ++second; });
  EXPECT_EQ(token.use_count(), 1);  // the replaced completion is gone at once
  Frames(1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(TweensTest, FailingCompletionIsLoggedAndOthersCarryOn) {
  engine::CaptureSink sink;
  Gauge a, b;
  Tween(a, 1.0f, 0.25f).OnComplete([] { throw std::runtime_error("boom"); });
  int done = 0;
  Tween(b, 2.0f, 0.25f).OnComplete([&] { ++done; });
  Frames(1);
  EXPECT_EQ(sink.Count(engine::LogLevel::Error, "boom"), 1);
  EXPECT_EQ(a.v[0], 1.0f);
  EXPECT_EQ(b.v[0], 2.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweensTest, KillTargetStopsOnlyThatTargetsTweens) {
  Gauge a, b;
  Tween(a, 1.0f, 1.0f);
  Tween(b, 1.0f, 1.0f, 7);
  Tween(a, 1.0f, 1.0f);
  EXPECT_EQ(tweens.KillTarget(a), 2);
  Frames(1);
  EXPECT_TRUE(a.writes.empty());
  EXPECT_EQ(b.writes, (std::vector<int>{7}));
}

TEST_F(TweensTest, TwoFloatsMoveTogether) {
  Gauge g;
  const float from[2] = {0.0f, 10.0f}, to[2] = {4.0f, -10.0f};
  engine::tween::Floats(g, from, to, 1.0f, &WriteGauge2, &g).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_FLOAT_EQ(g.v[0], 1.0f);
  EXPECT_FLOAT_EQ(g.v[1], 5.0f);
  Frames(3);
  EXPECT_EQ(g.v[0], 4.0f);
  EXPECT_EQ(g.v[1], -10.0f);
}

TEST_F(TweensTest, OutBackPassesItsTargetThenSettlesOnIt) {
  Gauge g;
  world.SetFixedFrameTime(1.0f / 60.0f);
  Tween(g, 1.0f, 1.0f).SetEase(Ease::OutBack);
  float peak = 0.0f;
  for (int i = 0; i < 70; ++i) {
    world.Tick(0.0f);
    peak = std::max(peak, g.v[0]);
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_EQ(g.v[0], 1.0f);
}

TEST_F(TweensTest, InvalidTweensAreRefusedWithAnError) {
  engine::CaptureSink sink;
  Gauge g;
  engine::TweenDesc noApply;
  noApply.target = &g;
  engine::TweenDesc noTarget;
  noTarget.apply = &WriteGauge;
  engine::TweenDesc badCount = noApply;
  badCount.apply = &WriteGauge;
  badCount.count = 5;
  for (const engine::TweenDesc& d : {noApply, noTarget, badCount}) EXPECT_EQ(tweens.Start(d), TweenHandle{});
  EXPECT_EQ(sink.Count(engine::LogLevel::Error, "not started"), 3);
  EXPECT_EQ(tweens.ActiveCount(), 0);
  // Options on a none handle do nothing.
  engine::TweenBuilder none;
  none.SetEase(Ease::OutBack).OnComplete([] { FAIL(); });
  EXPECT_FALSE(none.IsActive());
}

TEST(TweensReset, AWorldsTweensEndWithIt) {
  Gauge g;
  auto token = std::make_shared<int>(0);
  TweenHandle h;
  {
    engine::World world;
    h = Tween(g, 1.0f, 5.0f).OnComplete([token] {});
    EXPECT_EQ(Tweens::Instance().ActiveCount(), 1);
  }
  EXPECT_EQ(token.use_count(), 1);  // dropped without running
  EXPECT_EQ(Tweens::Instance().ActiveCount(), 0);
  EXPECT_FALSE(Tweens::Instance().IsActive(h));
  // The next world attaches the system again when its first tween starts.
  engine::World world;
  world.SetFixedFrameTime(1.0f);
  Tween(g, 3.0f, 1.0f);
  world.Tick(0.0f);
  EXPECT_EQ(g.v[0], 3.0f);
}
