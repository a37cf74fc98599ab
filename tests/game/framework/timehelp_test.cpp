// Timed actions: the frames they run in, the id table with its lazy release, End watching an id,
// and Once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "game/framework/Coroutine.h"
#include "game/framework/TimeHelp.h"

namespace {

// Carries nothing; it is just a component to pass as the owner of timed actions.
struct Owner : engine::Component {};

class TimeHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetFixedFrameTime(1.0f / 60.0f);
    com = world.CreateObject("owner")->AddComponent<Owner>();
  }
  // One frame of the scheduler; game code calling before the first Walk() acts in frame 0.
  void Walk() {
    ++frame;
    ORVEX::Coroutine::CoroutineManager::Instance().UpdateCoroutine();
  }
  void WalkTo(int f) {
    while (frame < f) Walk();
  }
  // Makes an action that notes the frame it runs in. It keeps the pointer, so the vector must
  // outlive any action that may still run.
  TimeHelp::Action At(std::vector<int>* out) {
    return TimeHelp::Action::Lambda(out, [this, out] { out->push_back(frame); });
  }
  // False both for a finished id and for one missing from the table; tests that need to tell them
  // apart ask IDMap.count(). It uses find() because operator[] would add the id it asks about.
  bool Running(int id) const {
    auto it = TimeHelp::IDMap.find(id);
    return it != TimeHelp::IDMap.end() && it->second;
  }
  engine::World world;
  Owner* com = nullptr;
  int frame = 0;
};

}  // namespace

TEST_F(TimeHelpTest, DelayRunsAfterItsWaitCountedFromTheFirstStep) {
  struct Case {
    float time;
    int frame;
  };
  // The first step runs in frame 1; a one-second wait fires on its 51st tick.
  const Case cases[] = {{1.0f, 52}, {0.0f, 2}, {0.1f, 6}};
  for (const Case& c : cases) {
    std::vector<int> ran;
    // The frame number runs on from case to case, so results are measured from here. Sixty walks
    // are enough for the longest case, 52.
    const int startFrame = frame;
    const int id = TimeHelp::Delay(com, At(&ran), c.time);
    EXPECT_TRUE(Running(id));
    WalkTo(startFrame + 60);
    ASSERT_EQ(ran.size(), 1u) << c.time;
    EXPECT_EQ(ran[0] - startFrame, c.frame) << c.time;
    EXPECT_FALSE(Running(id));
  }
}

TEST_F(TimeHelpTest, CountedRepeatGivesCountsDownOneWaitApart) {
  std::vector<std::pair<int, int>> runs;  // (frame, count)
  const int id = TimeHelp::Repeat(
      com, TimeHelp::ActionInt::Lambda(this, [&](int n) { runs.emplace_back(frame, n); }), 3, 0.5f);
  // Waits of 0.5 are 25 frames long, giving runs in 1, 26 and 51. The id is marked finished at 51
  // + 25 = 76, so this stops one frame short of that.
  WalkTo(75);
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 3}, {26, 2}, {51, 1}}));
  EXPECT_TRUE(Running(id));
  Walk();
  EXPECT_FALSE(Running(id));  // marked finished one wait after the last run
}

TEST_F(TimeHelpTest, RepeatWithNoRunsFinishesInItsFirstStep) {
  for (int time : {0, -2}) {
    int runs = 0;
    const int id = TimeHelp::Repeat(com, TimeHelp::ActionInt::Lambda(this, [&](int) { ++runs; }), time, 0.1f);
    Walk();
    EXPECT_EQ(runs, 0) << time;
    EXPECT_FALSE(Running(id)) << time;
  }
}

TEST_F(TimeHelpTest, RepeatWithFixedAnswer) {
  std::vector<int> never, always;
  const int stopped = TimeHelp::Repeat(com, At(&never), false);
  // No wait is given, so a repeat that may always go on runs once in each frame, from the first
  // walk.
  TimeHelp::Repeat(com, At(&always), true);
  WalkTo(10);
  EXPECT_TRUE(never.empty());
  EXPECT_FALSE(Running(stopped));
  EXPECT_EQ(always, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(TimeHelpTest, ConditionalRepeatAsksBeforeEveryRun) {
  int left = 3, asked = 0;
  std::vector<int> ran;
  const int id = TimeHelp::Repeat(com, At(&ran), TimeHelp::Continue([&] {
                                    ++asked;
                                    // Answers yes for 3, 2 and 1 and no at 0, hence four questions
                                    // for three runs. The wait of 0.04 spaces the runs two frames
                                    // apart.
                                    return left-- > 0;
                                  }),
                                  0.04f);
  WalkTo(10);
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(asked, 4);
  EXPECT_FALSE(Running(id));
}

TEST_F(TimeHelpTest, IdsAreSmallestFreeFirstAndReleasedLazily) {
  std::vector<int> ran;
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 0.0f), 0);
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 1.0f), 1);
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 1.0f), 2);
  WalkTo(2);  // id 0 has finished
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_TRUE(TimeHelp::IDMap.count(0));  // finished, not yet released
  // Asking for a new id is what releases finished ones, so 0 is handed out again. The next request
  // gets 3, as 0 is taken once more and 1 and 2 are still waiting.
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 1.0f), 0);
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 1.0f), 3);
}

TEST_F(TimeHelpTest, EndRunsOnceTheTimedActionHasFinished) {
  std::vector<int> ran, ended;
  const int id = TimeHelp::Delay(com, At(&ran), 0.1f);  // runs in frame 6
  // The order of these two calls matters: the delay's routine was started first and is walked
  // first, so End can see it finished within the same frame.
  TimeHelp::End(id, At(&ended));
  WalkTo(10);
  EXPECT_EQ(ran, (std::vector<int>{6}));
  // Frame 6's walk reached End's routine after the delay had finished.
  EXPECT_EQ(ended, (std::vector<int>{6}));
  EXPECT_TRUE(TimeHelp::IDEndList.empty());
}

TEST_F(TimeHelpTest, EndForFinishedIdRunsInItsFirstStepAndHoldsTheIdUntilThen) {
  std::vector<int> ran, ended;
  const int id = TimeHelp::Delay(com, At(&ran), 0.0f);
  WalkTo(2);
  ASSERT_FALSE(Running(id));
  TimeHelp::End(id, At(&ended));
  // While End waits on it, the finished id is not handed out again.
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 5.0f), id + 1);
  Walk();
  EXPECT_EQ(ended, (std::vector<int>{3}));
  // End ran in frame 3 and gave up its hold, so the id is free to be handed out again.
  EXPECT_EQ(TimeHelp::Delay(com, At(&ran), 5.0f), id);
}

TEST_F(TimeHelpTest, EndForUnknownIdCountsItAsFinished) {
  std::vector<int> ended;
  TimeHelp::End(41, At(&ended));
  Walk();
  EXPECT_EQ(ended, (std::vector<int>{1}));
  // Waiting on an id that was never given out must not add it to the table.
  EXPECT_FALSE(TimeHelp::IDMap.count(41));
}

TEST_F(TimeHelpTest, OnceRunsAnActionOnlyTheFirstTime) {
  struct Target {
    int a = 0, b = 0;
    void A() { ++a; }
    void B() { ++b; }
  } t;
  EXPECT_EQ(TimeHelp::Once(com, TimeHelp::Action::Bind<&Target::A>(&t)), com);
  // A second, separately bound action with the same method and target counts as the same one and
  // is skipped. B on the same target is a different action and still runs.
  TimeHelp::Once(com, TimeHelp::Action::Bind<&Target::A>(&t));
  TimeHelp::Once(com, TimeHelp::Action::Bind<&Target::B>(&t));
  EXPECT_EQ(t.a, 1);
  EXPECT_EQ(t.b, 1);
}

TEST_F(TimeHelpTest, MissingActionsStillKeepTheBooks) {
  const int id = TimeHelp::Delay(com, TimeHelp::Action(), 0.0f);
  bool ended = false;
  TimeHelp::End(id, TimeHelp::Action());
  // Two Ends wait on one id. The empty one must not keep this one from running, and both have to
  // leave the list.
  TimeHelp::End(id, TimeHelp::Action::Lambda(this, [&] { ended = true; }));
  WalkTo(3);
  EXPECT_FALSE(Running(id));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(TimeHelp::IDEndList.empty());
}

TEST(TimeHelpWorlds, EachWorldStartsWithAnEmptyTable) {
  {
    engine::World w;
    // Still waiting when its world is destroyed at the end of this scope, so the table holds a
    // live entry at that moment.
    TimeHelp::Delay(&w, TimeHelp::Action(), 1.0f);
    EXPECT_FALSE(TimeHelp::IDMap.empty());
  }
  engine::World w;
  EXPECT_TRUE(TimeHelp::IDMap.empty());
  // Id 0 again, although the first world's delay never finished: nothing from the old table holds
  // it.
  EXPECT_EQ(TimeHelp::Delay(&w, TimeHelp::Action(), 1.0f), 0);
}
