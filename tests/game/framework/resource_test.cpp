// Ordered resource loading: groups in ascending order, one resource started per frame with an
// extra frame between groups, progress counted by resources started, and the collection empty
// again afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/framework/Coroutine.h"
#include "game/framework/ResourceCollection.h"

using ORVEX::Manager::ResourceBase;
using ORVEX::Manager::ResourceCollection;

namespace {

// The number of the current walk, stamped into events. It stands outside the fixture because
// TestResource::Load() has no link to the fixture.
int g_frame = 0;
std::vector<std::string> g_events;

class TestResource : public ResourceBase {
 public:
  // The order is set in the constructor because Add() makes no Regist() call of its own: the
  // resource already counts as registered once the component has been added.
  TestResource(std::string n, int o) : name(std::move(n)) { order = o; }
  // Two yields put the end two walks after the start: B starts at 1 and is done at 3.
  engine::Routine Load() override {
    g_events.push_back(name + " started @" + std::to_string(g_frame));
    co_yield nullptr;
    co_yield nullptr;
    g_events.push_back(name + " done @" + std::to_string(g_frame));
  }
  std::string name;
};

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetFixedFrameTime(1.0f / 60.0f);
    g_frame = 0;
    g_events.clear();
  }
  void Walk() {
    // Raised before the routines run, so events of the first walk are stamped 1.
    ++g_frame;
    ORVEX::Coroutine::CoroutineManager::Instance().UpdateCoroutine();
  }
  TestResource* Add(const std::string& name, int order) {
    return world.CreateObject(name)->AddComponent<TestResource>(name, order);
  }
  engine::World world;
};

}  // namespace

TEST_F(ResourceTest, NothingRegisteredLogsInGreyAndStartsNothing) {
  engine::CaptureSink sink;
  ResourceCollection::Instance().Load();
  ASSERT_EQ(sink.Entries().size(), 1u);
  EXPECT_EQ(sink.Entries()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(sink.Entries()[0].text, "<color=#808080>无加载项</color>");
  // With nothing to load, no routine may be left behind in the scheduler.
  EXPECT_EQ(ORVEX::Coroutine::CoroutineManager::Instance().Count(), 0u);
}

TEST_F(ResourceTest, GroupsLoadInAscendingOrderOnePerFrame) {
  // Added in the order A, B, C with groups 5, 1, 5. B must therefore start first although it was
  // added second, and A must come before C because they share a group.
  Add("A", 5);
  Add("B", 1);
  Add("C", 5);
  ResourceCollection& rc = ResourceCollection::Instance();
  EXPECT_EQ(rc.TotalProgress(), 3);
  rc.Regist(ResourceCollection::OnLoad::Lambda(this, [](int i, int j) {
    g_events.push_back("progress " + std::to_string(i) + "/" + std::to_string(j) + " @" + std::to_string(g_frame));
  }));
  rc.Load();
  // More walks than the six the load needs, so a stray late event would show up in the comparison.
  for (int i = 0; i < 10; ++i) Walk();
  const std::vector<std::string> want = {
      "B started @1",      // first step; its own routine's first step runs in the same walk
      "progress 1/3 @2",   // group 1 exhausted: one extra frame
      "B done @3",
      "A started @3",
      "progress 2/3 @4",   // counted when started, not when finished
      "C started @4",
      "progress 3/3 @5",
      "A done @5",
      "C done @6",
  };
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(rc.TotalProgress(), 0);
  EXPECT_EQ(rc.GroupCount(), 0u);

  engine::CaptureSink sink;
  // The finished load emptied the collection, so this behaves like a load with nothing registered.
  rc.Load();
  EXPECT_EQ(sink.Count("无加载项"), 1);
}

TEST_F(ResourceTest, ResourceRegisteredTwiceIsListedAndCountedTwice) {
  TestResource* a = Add("A", 0);
  // Add() has already registered it, so group 0 now lists the same resource twice. It is started
  // once per entry, in walks 1 and 2, and its two routines overlap.
  ResourceCollection::Instance().Regist(a, 0);
  EXPECT_EQ(ResourceCollection::Instance().TotalProgress(), 2);
  ResourceCollection::Instance().Load();
  for (int i = 0; i < 6; ++i) Walk();
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A started @1"), 1);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A started @2"), 1);
}

TEST_F(ResourceTest, ResourceDestroyedBeforeItsTurnIsCountedButNotStarted) {
  std::vector<std::pair<int, int>> progress;
  TestResource* a = Add("A", 0);
  Add("B", 0);
  ResourceCollection& rc = ResourceCollection::Instance();
  rc.Regist(ResourceCollection::OnLoad::Lambda(this, [&](int i, int j) { progress.emplace_back(i, j); }));
  // Happens after registration, so the total stays 2. The destroyed resource still uses up its
  // turn in walk 1 and reports 1/2, which puts B's start in walk 2 and lets progress reach 2/2.
  world.DestroyImmediate(&a->GameObject());
  rc.Load();
  for (int i = 0; i < 6; ++i) Walk();
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(g_events.front(), "B started @2");
}

TEST_F(ResourceTest, ASecondLoadWhileOneRunsIsIgnoredAndALaterOneWorks) {
  std::vector<std::pair<int, int>> progress;
  Add("A", 0);
  Add("B", 1);
  ResourceCollection& rc = ResourceCollection::Instance();
  rc.Regist(ResourceCollection::OnLoad::Lambda(this, [&](int i, int j) { progress.emplace_back(i, j); }));
  engine::CaptureSink sink;
  rc.Load();
  Walk();
  // The load must be in progress here: after one walk A has started and group 1 is still to come.
  // A restart would show as a second "A started" or as progress beginning again.
  rc.Load();  // A started, B not yet
  EXPECT_EQ(sink.Count(engine::LogLevel::Warn, "already running"), 1);
  for (int i = 0; i < 8; ++i) Walk();
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A started @1"), 1);
  EXPECT_EQ(std::count_if(g_events.begin(), g_events.end(), [](const std::string& e) { return e.find("started") != std::string::npos; }), 2);
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_FALSE(rc.Loading());
  EXPECT_EQ(rc.GroupCount(), 0u);

  // Once it has ended, new registrations load again.
  Add("C", 0);
  rc.Load();
  EXPECT_TRUE(rc.Loading());
  for (int i = 0; i < 4; ++i) Walk();
  // Nine walks have passed before this load, so C starts in walk 10 and is done in walk 12.
  EXPECT_EQ(g_events.back(), "C done @12");
  EXPECT_FALSE(rc.Loading());
}
