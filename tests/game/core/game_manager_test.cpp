// The state machine: actions run on entering a state, in registration order, before the state is
// recorded; Fail is ignored while Ready; failures leave both states untouched.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/UpdateManager.h"

using ORVEX::Manager::GameManager;
using ORVEX::Manager::UpdateManager;

namespace {

// Drives the game's state machine and reads three traces afterwards: the labels pushed into calls,
// gm->state and gm->lastState(). Actions are registered for a state as delegates, and Switch then
// runs them. A new fixture, and so a new world and manager, is built for each test, which is why
// the checks can count on None as the starting state. Two tests go beyond the manager itself: one
// lets actions join and leave the frame loop, the other destroys a component whose action is still
// registered.
class GameManagerTest : public ::testing::Test {
 protected:
  // The world is a member and so already exists here; the manager is fetched once and stays valid
  // as long as that world does.
  void SetUp() override {
    world.SetFixedFrameTime(1.0f / 60.0f);
    gm = &GameManager::Instance();
  }
  // The address of the stored label serves as the delegate's owner, while the text is captured by
  // value, so the action does not depend on the caller's argument.
  GameManager::StateAction Record(const std::string& what) {
    // One lambda type per call site would compare equal; the owner tells them apart.
    return GameManager::StateAction::Lambda(&labels.emplace_back(what), [this, what] { calls.push_back(what); });
  }
  // Declared first and therefore destroyed last: no recorded action may run during its teardown,
  // because calls and labels are gone by then.
  engine::World world;
  GameManager* gm = nullptr;
  std::vector<std::string> calls;
  // A deque because growing it at the end leaves the existing elements where they are; the label
  // addresses handed out as owners must stay put and distinct.
  std::deque<std::string> labels;
};

// Stands in for the lava: joins the frame loop on Playing, leaves on Pause.
struct Lava : IUpdate {
  void GameUpdate() override { ++updates; }
  // Needs a started UpdateManager, since Regist throws before the lists exist.
  void AddUpdate() { UpdateManager::Instance().Regist(this, UpdateMode::Update); }
  void RemoveUpdate() { UpdateManager::Instance().Remove(this, UpdateMode::Update); }
  int updates = 0;
};

}  // namespace

TEST_F(GameManagerTest, StartsInNone) {
  EXPECT_EQ(gm->state, GameState::None);
  EXPECT_EQ(gm->lastState(), GameState::None);
}

TEST_F(GameManagerTest, SwitchRunsActionsInOrderThenRecordsTheState) {
  gm->RegistStateAction(GameState::Ready, Record("panel"));
  gm->RegistStateAction(GameState::Ready, Record("play"));
  // Belongs to another state, so its label must be missing from calls after the switch to Ready.
  gm->RegistStateAction(GameState::Playing, Record("lava"));
  gm->Switch(GameState::Ready);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel", "play"}));
  EXPECT_EQ(gm->state, GameState::Ready);
  EXPECT_EQ(gm->lastState(), GameState::None);
}

TEST_F(GameManagerTest, FailWhileReadyIsIgnoredEntirely) {
  gm->RegistStateAction(GameState::Fail, Record("fail"));
  // Two switches come first so that the states differ from None and from each other. If Fail were
  // half applied, lastState would read Ready instead of Playing.
  gm->Switch(GameState::Playing);
  gm->Switch(GameState::Ready);
  gm->Switch(GameState::Fail);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(gm->state, GameState::Ready);
  EXPECT_EQ(gm->lastState(), GameState::Playing);
}

TEST_F(GameManagerTest, ActionsSeeTheStateBeingLeft) {
  GameState seen = GameState::None;
  gm->RegistStateAction(GameState::Complete, GameManager::StateAction::Lambda(this, [&] { seen = gm->state; }));
  gm->Switch(GameState::Playing);
  gm->Switch(GameState::Complete);
  // Had the state been recorded before the actions ran, this would read Complete.
  EXPECT_EQ(seen, GameState::Playing);
  EXPECT_EQ(gm->state, GameState::Complete);
}

TEST_F(GameManagerTest, SwitchingToStateWithoutActionsOnlyRecords) {
  gm->Switch(GameState::Pause);
  EXPECT_EQ(gm->state, GameState::Pause);
  EXPECT_EQ(gm->lastState(), GameState::None);
}

TEST_F(GameManagerTest, PlayingTwiceRunsActionsTwiceButTheFrameLoopHoldsTheLavaOnce) {
  UpdateManager& um = UpdateManager::Instance();
  world.Tick(0);  // the loop starts and builds its lists
  // The loop is handed the address of this local, so it must outlive the last Tick of the test.
  Lava lava;
  gm->RegistStateAction(GameState::Playing, GameManager::StateAction::Bind<&Lava::AddUpdate>(&lava));
  gm->RegistStateAction(GameState::Pause, GameManager::StateAction::Bind<&Lava::RemoveUpdate>(&lava));
  gm->Switch(GameState::Playing);
  // Switching to the current state is no shortcut: the action runs again and lastState becomes
  // Playing too. Only the duplicate check in Regist keeps the count at 1.
  gm->Switch(GameState::Playing);
  EXPECT_EQ(gm->state, GameState::Playing);
  EXPECT_EQ(gm->lastState(), GameState::Playing);
  EXPECT_EQ(um.Count(UpdateMode::Update), 1u);
  world.Tick(0);
  EXPECT_EQ(lava.updates, 1);

  gm->Switch(GameState::Pause);
  world.Tick(0);
  // Still 1, so the Pause action took the lava out before this frame's walk.
  EXPECT_EQ(lava.updates, 1);
  gm->Switch(GameState::Playing);
  EXPECT_EQ(gm->lastState(), GameState::Pause);
  world.Tick(0);
  EXPECT_EQ(lava.updates, 2);
}

TEST_F(GameManagerTest, SameActionTwiceRunsTwiceAndRemovingOnceLeavesOne) {
  int runs = 0;
  struct Counter {
    int* runs;
    void Hit() { ++*runs; }
  } counter{&runs};
  // One delegate value is used for adding and removing, because removal finds its entry by
  // comparing delegates.
  const auto action = GameManager::StateAction::Bind<&Counter::Hit>(&counter);
  gm->RegistStateAction(GameState::Ready, action);
  gm->RegistStateAction(GameState::Ready, action);
  gm->Switch(GameState::Ready);
  EXPECT_EQ(runs, 2);
  // Takes out one of the two equal entries, so the next switch adds a single run: 2 becomes 3.
  gm->RemoveStateAction(GameState::Ready, action);
  gm->Switch(GameState::Ready);
  EXPECT_EQ(runs, 3);
  gm->RemoveStateAction(GameState::Ready, action);
  EXPECT_EQ(gm->ActionCount(GameState::Ready), 0u);
  gm->RemoveStateAction(GameState::Fail, action);  // no entry: nothing happens
  gm->Switch(GameState::Ready);
  EXPECT_EQ(runs, 3);
}

TEST_F(GameManagerTest, FailingActionStopsTheRestAndKeepsBothStates) {
  // Leaves None first, so that an untouched state (Ready) can be told from a reset one.
  gm->Switch(GameState::Ready);
  gm->RegistStateAction(GameState::Playing, Record("first"));
  gm->RegistStateAction(GameState::Playing,
                        GameManager::StateAction::Lambda(this, [] { throw std::runtime_error("camera lost"); }));
  gm->RegistStateAction(GameState::Playing, Record("never"));
  // The exception reaches the caller of Switch, and the state is not recorded because that step
  // comes after the actions.
  EXPECT_THROW(gm->Switch(GameState::Playing), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(gm->state, GameState::Ready);
  EXPECT_EQ(gm->lastState(), GameState::None);
}

TEST_F(GameManagerTest, ActionRegisteredDuringSwitchWaitsForTheNextSwitch) {
  // The action adds to the very list that is being run. The newcomer must wait, unlike in the
  // frame loop, where an entry registered during the walk still runs in it.
  gm->RegistStateAction(GameState::Ready, GameManager::StateAction::Lambda(this, [this] {
                          calls.push_back("outer");
                          gm->RegistStateAction(GameState::Ready, Record("late"));
                        }));
  gm->Switch(GameState::Ready);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
}

namespace {
// A component with a state action, as the panels, the lava and the sound director register them.
// Runs are counted outside the object, so a run on a destroyed one shows without reading it.
int g_readyRuns = 0;
struct StateListener : engine::Component {
  void OnReady() { ++g_readyRuns; }
};
}  // namespace

TEST_F(GameManagerTest, AStateActionOfADestroyedComponentNeverRuns) {
  engine::SceneObject* gone = world.CreateObject("gone");
  engine::SceneObject* kept = world.CreateObject("kept");
  StateListener* g = gone->AddComponent<StateListener>();
  StateListener* k = kept->AddComponent<StateListener>();
  // Bound to a component, so the action's life is tied to that of its object without a
  // RemoveStateAction call.
  gm->RegistStateAction(GameState::Ready, GameManager::StateAction::Bind<&StateListener::OnReady>(g));
  gm->RegistStateAction(GameState::Ready, GameManager::StateAction::Bind<&StateListener::OnReady>(k));
  // A global keeps its value between tests, so it is cleared before counting.
  g_readyRuns = 0;
  gm->Switch(GameState::Ready);
  EXPECT_EQ(g_readyRuns, 2);
  world.DestroyImmediate(gone);  // registered for the whole run, never removed
  gm->Switch(GameState::Ready);
  // 2 runs from the first switch plus 1 from the kept component; a run on the destroyed one would
  // give 4.
  EXPECT_EQ(g_readyRuns, 3) << "only the live component's action runs";
  EXPECT_EQ(gm->state, GameState::Ready);
}
