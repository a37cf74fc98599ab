// The frame loop: registration rules, the three phases, walks that change under their own feet,
// failures ending a walk, and the coroutine step that opens each frame.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/core/UpdateManager.h"
#include "game/framework/Coroutine.h"

using ORVEX::Manager::UpdateManager;

namespace {

std::vector<std::string> g_calls;

struct Entry : IUpdate {
  explicit Entry(std::string n) : name(std::move(n)) {}
  void GameUpdate() override {
    g_calls.push_back(name);
    if (then) then();
  }
  std::string name;
  std::function<void()> then;
};

class UpdateManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    world.SetFixedFrameTime(1.0f / 60.0f);
    um = &UpdateManager::Instance();
    world.Tick(0);  // starts the manager: its lists exist from here on
    g_calls.clear();
  }
  std::vector<std::string> Frame() {
    g_calls.clear();
    world.Tick(0);
    return g_calls;
  }
  engine::World world;
  UpdateManager* um = nullptr;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(UpdateManagerBeforeStart, RegistAndRemoveFailWithKeyNotFound) {
  engine::World world;
  Entry e("e");
  UpdateManager& um = UpdateManager::Instance();
  EXPECT_THROW(um.Regist(&e, UpdateMode::Update), std::out_of_range);
  EXPECT_THROW(um.Remove(&e, UpdateMode::Update), std::out_of_range);
  world.Tick(0);
  EXPECT_NO_THROW(um.Regist(&e, UpdateMode::Update));
}

TEST_F(UpdateManagerTest, DuplicateRegistKeepsOneEntry) {
  Entry a("a");
  um->Regist(&a, UpdateMode::Update);
  um->Regist(&a, UpdateMode::Update);
  EXPECT_EQ(um->Count(UpdateMode::Update), 1u);
  EXPECT_EQ(Frame(), Calls({"a"}));
}

TEST_F(UpdateManagerTest, EachPhaseWalksItsOwnList) {
  world.SetFixedFrameTime(0.02f);  // exactly one fixed step per frame
  Entry a("a"), fixed("fixed"), late("late");
  um->Regist(&a, UpdateMode::Update);
  um->Regist(&a, UpdateMode::LateUpdate);
  um->Regist(&fixed, UpdateMode::FixedUpdate);
  um->Regist(&late, UpdateMode::LateUpdate);
  // Fixed steps come before the frame, late work after it.
  EXPECT_EQ(Frame(), Calls({"fixed", "a", "a", "late"}));
}

TEST_F(UpdateManagerTest, RemovingWhatIsNotRegisteredChangesNothing) {
  Entry a("a"), stranger("stranger");
  um->Regist(&a, UpdateMode::Update);
  EXPECT_NO_THROW(um->Remove(&stranger, UpdateMode::Update));
  EXPECT_NO_THROW(um->Remove(&a, UpdateMode::LateUpdate));
  EXPECT_EQ(Frame(), Calls({"a"}));
}

TEST_F(UpdateManagerTest, RemovalDuringTheWalk) {
  // The lava leaving the loop from inside its own update, registered after or before the panel.
  struct Case {
    bool lavaFirst;
    Calls firstFrame, secondFrame;
  };
  const Case cases[] = {
      {false, {"panel", "lava"}, {"panel"}},
      {true, {"lava"}, {"panel"}},  // the panel moves into the lava's slot and is skipped once
  };
  for (const Case& c : cases) {
    Entry panel("panel"), lava("lava");
    lava.then = [&] { um->Remove(&lava, UpdateMode::Update); };
    if (c.lavaFirst) um->Regist(&lava, UpdateMode::Update);
    um->Regist(&panel, UpdateMode::Update);
    if (!c.lavaFirst) um->Regist(&lava, UpdateMode::Update);
    EXPECT_EQ(Frame(), c.firstFrame) << "lava first: " << c.lavaFirst;
    EXPECT_EQ(Frame(), c.secondFrame) << "lava first: " << c.lavaFirst;
    um->Remove(&panel, UpdateMode::Update);
  }
}

// A frame-loop entry that is a component, as the lava and the engine-made entries are.
struct ComponentEntry : engine::Component, IUpdate {
  void GameUpdate() override { g_calls.push_back(GameObject().Name()); }
};

TEST_F(UpdateManagerTest, ADestroyedComponentIsNeverCalledAndLeavesItsPhase) {
  engine::SceneObject* gone = world.CreateObject("gone");
  engine::SceneObject* kept = world.CreateObject("kept");
  um->Regist(gone->AddComponent<ComponentEntry>(), UpdateMode::Update);
  um->Regist(kept->AddComponent<ComponentEntry>(), UpdateMode::Update);
  EXPECT_EQ(Frame(), Calls({"gone", "kept"}));
  world.DestroyImmediate(gone);  // never removed itself: the entry outlives the object
  EXPECT_EQ(um->Count(UpdateMode::Update), 1u);
  EXPECT_EQ(Frame(), Calls({"kept"}));
  // A new object (it may reuse the freed address) joins as a new entry.
  engine::SceneObject* again = world.CreateObject("again");
  um->Regist(again->AddComponent<ComponentEntry>(), UpdateMode::Update);
  EXPECT_EQ(Frame(), Calls({"kept", "again"}));
}

TEST_F(UpdateManagerTest, EntryRegisteredDuringTheWalkRunsInThatWalk) {
  Entry a("a"), b("b");
  a.then = [&] { um->Regist(&b, UpdateMode::Update); };
  um->Regist(&a, UpdateMode::Update);
  EXPECT_EQ(Frame(), Calls({"a", "b"}));
  EXPECT_EQ(Frame(), Calls({"a", "b"}));
}

TEST_F(UpdateManagerTest, FailureEndsTheWalkForThatFrameOnly) {
  engine::CaptureSink sink;
  Entry a("a"), b("b");
  bool fail = true;
  a.then = [&] {
    if (fail) {
      fail = false;
      throw std::runtime_error("lava broke");
    }
  };
  um->Regist(&a, UpdateMode::Update);
  um->Regist(&b, UpdateMode::Update);
  EXPECT_EQ(Frame(), Calls({"a"}));
  EXPECT_EQ(sink.Count(engine::LogLevel::Error, "lava broke"), 1);
  EXPECT_EQ(Frame(), Calls({"a", "b"}));
}

namespace {
engine::Routine Logger() {
  for (;;) {
    g_calls.push_back("routine");
    co_yield nullptr;
  }
}
}  // namespace

TEST_F(UpdateManagerTest, CoroutinesStepBeforeTheFrameWalk) {
  Entry a("a");
  um->Regist(&a, UpdateMode::Update);
  ORVEX::Coroutine::CoroutineManager::Instance().Start(Logger());
  EXPECT_EQ(Frame(), Calls({"routine", "a"}));
  world.SetFixedFrameTime(0.02f);
  um->Regist(&a, UpdateMode::FixedUpdate);
  um->Remove(&a, UpdateMode::Update);
  // One coroutine step a frame, none in the fixed step.
  EXPECT_EQ(Frame(), Calls({"a", "routine"}));
}
