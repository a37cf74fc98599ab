// Level scenes: one in the world at a time, taken from the pool of its template and given back at
// every level change; the scene-change listeners; the level list.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Delegate.h"
#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {

struct Counter {
  int runs = 0;
  void Run() { ++runs; }
};

}  // namespace

TEST(SceneManager, LevelsWrapOverTheTemplatesAndReuseParkedInstances) {
  GameWorld g;
  const LevelFactory* factory = g.sm->Factory();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->scenes.size(), 3u);

  std::vector<Scene*> shown;
  shown.push_back(g.CurrentScene());
  for (int level = 1; level <= 4; ++level) {
    LevelManager::Instance().NextLevel();
    g.Tick();
    shown.push_back(g.CurrentScene());
  }
  const char* const templates[] = {"Level0", "Level1", "Level2", "Level0", "Level1"};
  for (int level = 0; level <= 4; ++level) {
    ASSERT_NE(shown[level], nullptr);
    EXPECT_EQ(shown[level]->GameObject().Name(), templates[level]) << "level " << level;
  }
  // Level 3 is the very instance parked after level 0, level 4 the one of level 1.
  EXPECT_EQ(shown[3], shown[0]);
  EXPECT_EQ(shown[4], shown[1]);
  EXPECT_NE(shown[0], shown[1]);
  // Exactly one level scene is active; the others wait inactive under their pool parents.
  EXPECT_TRUE(shown[4]->GameObject().ActiveInHierarchy());
  EXPECT_FALSE(shown[2]->GameObject().ActiveSelf());
  EXPECT_EQ(&shown[2]->GetTransform().Parent()->Object(), g.PoolParent("Level2"));
  std::vector<Scene*> active;
  g.world.FindComponents(active);
  EXPECT_EQ(active.size(), 1u);
  g.ExpectNoFailures();
}

TEST(SceneManager, SceneChangeListenersRunAtOnceAndAtEveryChange) {
  GameWorld g;
  Counter c;
  g.sm->RegistOnSceneChangeAction(engine::Delegate<void()>::Bind<&Counter::Run>(&c));
  EXPECT_EQ(c.runs, 1);
  LevelManager::Instance().NextLevel();
  EXPECT_EQ(c.runs, 2);
  // Nothing to register: nothing runs and nothing is kept.
  g.sm->RegistOnSceneChangeAction(engine::Delegate<void()>());
  LevelManager::Instance().NextLevel();
  EXPECT_EQ(c.runs, 3);
}

TEST(LevelFactory, PicksByRemainderAndRefusesBadLists) {
  LevelFactory empty;
  EXPECT_THROW(empty.GetScene(0), std::runtime_error);
  GameWorld g;
  const LevelFactory& f = *g.sm->Factory();
  EXPECT_EQ(f.GetScene(0), f.Template(0));
  EXPECT_EQ(f.GetScene(5), f.Template(2));
  EXPECT_EQ(f.GetScene(300), f.Template(0));
  EXPECT_THROW(f.GetScene(-1), std::out_of_range);
}
