// The framework's scheduler: one tick per coroutine per walk, waits counted in fixed 0.02 s
// frames, coroutines started and stopped during a walk, and failures leaving the walk.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/framework/Coroutine.h"

using namespace ORVEX::Coroutine;

namespace {

class CoroutineTest : public ::testing::Test {
 protected:
  void SetUp() override { world.SetFixedFrameTime(1.0f / 60.0f); }
  // One frame of the scheduler.
  void Walk() {
    ++frame;
    CoroutineManager::Instance().UpdateCoroutine();
  }
  CoroutineManager& Manager() { return CoroutineManager::Instance(); }
  engine::World world;
  int frame = 0;
};

// Records the frame of each step it runs.
engine::Routine Steps(const int* frame, std::vector<int>* at, int count) {
  for (int i = 0; i < count; ++i) {
    at->push_back(*frame);
    co_yield nullptr;
  }
}

engine::Routine WaitSeconds(float t, int repeats, const int* frame, std::vector<int>* at) {
  WaitForSeconds wait(t);
  at->push_back(*frame);
  for (int i = 0; i < repeats; ++i) {
    co_yield &wait;  // the same object each time: it rearms itself when it fires
    at->push_back(*frame);
  }
}

engine::Routine WaitFrames(int k, const int* frame, std::vector<int>* at) {
  WaitForFrame wait(k);
  at->push_back(*frame);
  co_yield &wait;
  at->push_back(*frame);
}

}  // namespace

TEST_F(CoroutineTest, StartedOutsideAWalkRunsItsFirstStepInTheNextWalk) {
  std::vector<int> at;
  Manager().Start(Steps(&frame, &at, 3));
  EXPECT_TRUE(at.empty());
  Walk();
  Walk();
  Walk();
  Walk();
  EXPECT_EQ(at, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Manager().Count(), 0u);
}

TEST_F(CoroutineTest, WaitForSecondsCountsFixedFrames) {
  struct Case {
    float seconds;
    int framesLater;
  };
  // Fifty 32-bit steps of 0.02 leave a tiny positive rest of 1.0, hence 51.
  const Case cases[] = {{0.02f, 1}, {0.01f, 1}, {0.0f, 1}, {-1.0f, 1}, {0.1f, 5},   {0.3f, 16},
                        {0.5f, 25}, {1.0f, 51}, {1.5f, 76}, {2.0f, 101}, {3.0f, 151}};
  for (const Case& c : cases) {
    std::vector<int> at;
    frame = 0;
    Manager().Start(WaitSeconds(c.seconds, 1, &frame, &at));
    for (int i = 0; i < 200 && at.size() < 2; ++i) Walk();
    ASSERT_EQ(at.size(), 2u) << c.seconds;
    EXPECT_EQ(at[1] - at[0], c.framesLater) << c.seconds;
  }
}

TEST_F(CoroutineTest, WaitForSecondsOfferedAgainWaitsItsFullTimeAgain) {
  std::vector<int> at;
  Manager().Start(WaitSeconds(0.1f, 3, &frame, &at));
  for (int i = 0; i < 40; ++i) Walk();
  EXPECT_EQ(at, (std::vector<int>{1, 6, 11, 16}));
}

TEST_F(CoroutineTest, WaitForFrameContinuesAfterThatManyFrames) {
  struct Case {
    int frames, framesLater;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {-3, 1}, {2, 2}, {3, 3}, {10, 10}};
  for (const Case& c : cases) {
    std::vector<int> at;
    frame = 0;
    Manager().Start(WaitFrames(c.frames, &frame, &at));
    for (int i = 0; i < 20 && at.size() < 2; ++i) Walk();
    ASSERT_EQ(at.size(), 2u) << c.frames;
    EXPECT_EQ(at[1] - at[0], c.framesLater) << c.frames;
  }
}

// The walk does not tick a counted wait every frame: it works out when the wait's own ticks
// would end it. Long waits (beyond what it works out at once) must still end on the frame the
// wait's own Tick says, rounding included, and a wait stopped meanwhile goes at the next walk.
TEST_F(CoroutineTest, LongWaitsEndWhereTheWaitsOwnTicksEndThem) {
  struct Case {
    float seconds;  // or, when 0,
    int frames;
  };
  const Case cases[] = {{40.0f, 0}, {99.99f, 0}, {200.0f, 0}, {0, 4096}, {0, 4097}, {0, 9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds > 0 ? std::to_string(c.seconds) + " s" : std::to_string(c.frames) + " frames");
    // The reference: the wait ticked by hand until it says it is over.
    int expected = 0;
    if (c.seconds > 0) {
      WaitForSeconds reference(c.seconds);
      do ++expected;
      while (!reference.Tick());
    } else {
      WaitForFrame reference(c.frames);
      do ++expected;
      while (!reference.Tick());
    }
    std::vector<int> at;
    frame = 0;
    if (c.seconds > 0)
      Manager().Start(WaitSeconds(c.seconds, 2, &frame, &at));
    else
      Manager().Start(WaitFrames(c.frames, &frame, &at));
    const size_t steps = c.seconds > 0 ? 3 : 2;
    for (int i = 0; i < 3 * expected + 10 && at.size() < steps; ++i) Walk();
    ASSERT_EQ(at.size(), steps);
    EXPECT_EQ(at[1] - at[0], expected);
    if (c.seconds > 0) EXPECT_EQ(at[2] - at[1], expected) << "rearmed to its full time";
  }
  // A wait no tick can shorten (1e9 less 0.02 is 1e9 in floats) never ends; stopped, it goes.
  std::vector<int> at;
  auto forever = Manager().Start(WaitSeconds(1e9f, 1, &frame, &at));
  for (int i = 0; i < 100; ++i) Walk();
  EXPECT_EQ(at.size(), 1u);
  auto planned = Manager().Start(WaitFrames(50, &frame, &at));
  Walk();
  Walk();
  forever->Stop();
  Manager().Stop(planned);
  Walk();
  EXPECT_EQ(Manager().Count(), 0u);
  EXPECT_EQ(at.size(), 2u) << "neither resumed again";
  // Stopped by a routine's step during the walk, a planned one leaves in that walk.
  auto later = std::make_shared<std::shared_ptr<Coroutine>>();
  Manager().Start([](std::shared_ptr<std::shared_ptr<Coroutine>> target) -> engine::Routine {
    co_yield nullptr;
    CoroutineManager::Instance().Stop(*target);
  }(later));
  *later = Manager().Start(WaitFrames(50, &frame, &at));
  Walk();
  EXPECT_EQ(Manager().Count(), 2u);
  Walk();
  EXPECT_EQ(Manager().Count(), 0u);
  EXPECT_EQ(at.size(), 3u);
}

namespace {
engine::Routine OffersRoutine(const int* frame, std::vector<int>* outer, std::vector<int>* inner) {
  engine::Routine nested = Steps(frame, inner, 5);
  outer->push_back(*frame);
  co_yield nested;  // a value like any other: not run, not waited on
  outer->push_back(*frame);
}

// An engine wait that never ends: our scheduler does not wait on it.
struct ForeverWait : engine::Wait {
  bool Tick() override {
    ++ticks;
    return false;
  }
  int ticks = 0;
};
engine::Routine OffersForeignWait(ForeverWait* w, const int* frame, std::vector<int>* at) {
  at->push_back(*frame);
  co_yield w;
  at->push_back(*frame);
}
}  // namespace

TEST_F(CoroutineTest, OfferedRoutineIsNotRunAndTheOuterGoesOnNextFrame) {
  std::vector<int> outer, inner;
  Manager().Start(OffersRoutine(&frame, &outer, &inner));
  Walk();
  Walk();
  EXPECT_EQ(outer, (std::vector<int>{1, 2}));
  EXPECT_TRUE(inner.empty());
}

TEST_F(CoroutineTest, OnlyOurOwnWaitsHoldARoutineBack) {
  ForeverWait w;
  std::vector<int> at;
  Manager().Start(OffersForeignWait(&w, &frame, &at));
  Walk();
  Walk();
  EXPECT_EQ(at, (std::vector<int>{1, 2}));
  EXPECT_EQ(w.ticks, 0);
}

// A wait of our family other than the two built-in ones: the walk ticks the waits it knows in
// line, so this one must still reach its own Tick.
struct TwoTicksWait : IWait {
  bool Tick() override { return ++ticks >= 2; }
  int ticks = 0;
};
engine::Routine OffersOwnWait(TwoTicksWait* w, const int* frame, std::vector<int>* at) {
  at->push_back(*frame);
  co_yield w;
  at->push_back(*frame);
}

TEST_F(CoroutineTest, AWaitOfOurOwnMakingHoldsTheRoutineUntilItsTickSaysSo) {
  TwoTicksWait w;
  std::vector<int> at;
  Manager().Start(OffersOwnWait(&w, &frame, &at));
  for (int i = 0; i < 4; ++i) Walk();
  EXPECT_EQ(at, (std::vector<int>{1, 3}));
  EXPECT_EQ(w.ticks, 2);
}

TEST_F(CoroutineTest, CoroutinesEndingTogetherLeaveAndLaterOnesStillTick) {
  std::vector<int> a, b, c;
  Manager().Start(Steps(&frame, &a, 1));
  Manager().Start(Steps(&frame, &b, 1));
  Manager().Start(Steps(&frame, &c, 3));
  Walk();
  Walk();  // a and b end here; c still gets its tick
  EXPECT_EQ(Manager().Count(), 1u);
  EXPECT_EQ(c, (std::vector<int>{1, 2}));
  Walk();
  EXPECT_EQ(c, (std::vector<int>{1, 2, 3}));
}

TEST_F(CoroutineTest, StopThroughTheManagerNeverAdvancesItAgain) {
  std::vector<int> at;
  auto co = Manager().Start(Steps(&frame, &at, 10));
  Walk();
  Manager().Stop(co);
  Walk();
  Walk();
  EXPECT_EQ(at, (std::vector<int>{1}));
  EXPECT_EQ(Manager().Count(), 0u);
  Manager().Stop(co);  // again, after it has gone: nothing more
  co->Stop();
  EXPECT_FALSE(co->MoveNext());
}

TEST_F(CoroutineTest, CoroutineStopLeavesTheListAtTheNextWalk) {
  std::vector<int> at;
  auto co = Manager().Start(Steps(&frame, &at, 10));
  Walk();
  co->Stop();
  EXPECT_EQ(Manager().Count(), 1u);
  Walk();
  EXPECT_EQ(Manager().Count(), 0u);
  EXPECT_EQ(at, (std::vector<int>{1}));
}

TEST_F(CoroutineTest, RoutineStoppingARoutine) {
  std::vector<int> early, late;
  std::shared_ptr<Coroutine> first, last;
  struct Ctx {
    CoroutineManager* m;
    std::shared_ptr<Coroutine>* first;
    std::shared_ptr<Coroutine>* last;
  } ctx{&Manager(), &first, &last};
  first = Manager().Start(Steps(&frame, &early, 10));
  // Between them, a routine that stops the one after it (not yet ticked: gone at once) and the
  // one before it (already ticked this walk: gone at the next walk).
  Manager().Start([](Ctx c) -> engine::Routine {
    c.m->Stop(*c.last);
    c.m->Stop(*c.first);
    co_return;
  }(ctx));
  last = Manager().Start(Steps(&frame, &late, 10));
  Walk();
  EXPECT_EQ(early, (std::vector<int>{1}));
  EXPECT_TRUE(late.empty());
  EXPECT_EQ(Manager().Count(), 1u);
  Walk();
  EXPECT_EQ(early, (std::vector<int>{1}));
  EXPECT_EQ(Manager().Count(), 0u);
}

namespace {
engine::Routine Spawner(CoroutineManager* m, const int* frame, std::vector<int>* child) {
  m->Start(Steps(frame, child, 2));
  co_return;
}
}  // namespace

TEST_F(CoroutineTest, CoroutineStartedDuringTheWalkRunsItsFirstStepInThatWalk) {
  std::vector<int> child;
  Manager().Start(Spawner(&Manager(), &frame, &child));
  Walk();
  EXPECT_EQ(child, (std::vector<int>{1}));
  Walk();
  EXPECT_EQ(child, (std::vector<int>{1, 2}));
}

namespace {
engine::Routine FailsOnSecondStep() {
  co_yield nullptr;
  throw std::runtime_error("bad step");
}
}  // namespace

TEST_F(CoroutineTest, FailureLeavesTheWalkAndTheFailedRoutineIsDropped) {
  std::vector<int> after;
  Manager().Start(FailsOnSecondStep());
  Manager().Start(Steps(&frame, &after, 5));
  Walk();
  EXPECT_THROW(Walk(), std::runtime_error);
  EXPECT_EQ(after, (std::vector<int>{1}));  // the walk ended before reaching it
  Walk();
  EXPECT_EQ(after, (std::vector<int>{1, 3}));
  EXPECT_EQ(Manager().Count(), 1u);
}

TEST_F(CoroutineTest, HandleOutlivesTheEndedCoroutine) {
  std::vector<int> at;
  auto co = Manager().Start(Steps(&frame, &at, 1));
  Walk();
  Walk();
  EXPECT_EQ(Manager().Count(), 0u);
  EXPECT_FALSE(co->MoveNext());
}
