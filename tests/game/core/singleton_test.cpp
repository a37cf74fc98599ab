// Plain-object and component singletons: creation on first use, the refusal of constructible
// subclasses, one instance under concurrent first use, claiming, persistence and duplicates.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/framework/MonoSingleton.h"
#include "game/framework/Singleton.h"
#include "game/core/UpdateManager.h"

using ORVEX::Manager::GameManager;
using ORVEX::Manager::MonoSingleton;
using ORVEX::Manager::Singleton;
using ORVEX::Manager::UpdateManager;

namespace coretest {

// Small test singletons probe the rules of the two singleton bases, and the tests then watch how
// instances are created, replaced and reset. A plain singleton needs a non-public constructor
// without parameters that its base can reach as a friend; other shapes compile but throw on
// Instance(). Component singletons live on scene objects, so their tests follow those objects
// through world.Find and let a Tick carry out pending destruction. The end of a world drops the
// instances, which gives each test a clean start.
class Counter : public Singleton<Counter> {
  friend class Singleton<Counter>;

 public:
  // Counts constructions across threads, hence atomic. Being static it survives the worlds, so
  // SetUp has to zero it.
  static inline std::atomic<int> made{0};
  int value = 0;

 private:
  Counter() {
    // Widens the window in which a second thread could slip in a second instance.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++made;
  }
};

// Anyone could construct this class directly, which would break the single instance; the refusal
// comes at run time, on reading Instance().
class PublicCtor : public Singleton<PublicCtor> {
 public:
  PublicCtor() = default;
};

// The base is a friend here, so access is not the obstacle: the lack of a constructor without
// parameters is.
class OnlyWithArgument : public Singleton<OnlyWithArgument> {
  friend class Singleton<OnlyWithArgument>;
  explicit OnlyWithArgument(int) {}
};

class Keeper : public MonoSingleton<Keeper> {};

}  // namespace coretest

using coretest::Counter;

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetFixedFrameTime(1.0f / 60.0f);
    Counter::made = 0;
  }
  engine::World world;
};

TEST_F(SingletonTest, FirstReadCreatesTheOneInstance) {
  Counter& a = Counter::Instance();
  a.value = 42;
  EXPECT_EQ(&Counter::Instance(), &a);
  EXPECT_EQ(Counter::Instance().value, 42);
  EXPECT_EQ(Counter::made, 1);
}

TEST_F(SingletonTest, ConcurrentFirstUseMakesOneInstance) {
  std::vector<std::thread> threads;
  std::vector<Counter*> seen(4, nullptr);
  // i is captured by value because the loop goes on changing it, and each thread writes its own
  // preallocated slot, so no lock is needed.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = &Counter::Instance(); });
  // All threads must have finished before made and seen are read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counter::made, 1);
  for (Counter* c : seen) EXPECT_EQ(c, seen[0]);
}

TEST_F(SingletonTest, EachWorldStartsWithAFreshInstance) {
  Counter::Instance().value = 7;
  {
    // A nested world ending runs the resets too; the next read builds a new instance.
    engine::World inner;
  }
  // 0 rather than 7 shows a new object, although the fixture's own world is still alive.
  EXPECT_EQ(Counter::Instance().value, 0);
  EXPECT_EQ(Counter::made, 2);
}

// Reads twice because a first refusal must not leave behind an instance that a second read would
// return.
template <class T>
void ExpectRefusedTwice(const std::string& message) {
  for (int read = 0; read < 2; ++read) {
    try {
      T::Instance();
      // Only records a failure and throws nothing, so the catch below cannot swallow it.
      ADD_FAILURE() << "read " << read << " did not throw";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST_F(SingletonTest, PublicConstructorIsRefusedOnEveryRead) {
  // The message is the qualified type name directly followed by the text, with no separator.
  ExpectRefusedTwice<coretest::PublicCtor>("coretest::PublicCtorNo NonPublic constructor without 0 parameter");
}

TEST_F(SingletonTest, MissingParameterlessConstructorIsRefused) {
  ExpectRefusedTwice<coretest::OnlyWithArgument>(
      "coretest::OnlyWithArgumentNo NonPublic constructor without 0 parameter");
}

TEST_F(SingletonTest, MonoInstanceCreatesPersistentBracketedObject) {
  coretest::Keeper& k = coretest::Keeper::Instance();
  engine::SceneObject* obj = world.Find("[Keeper]");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(&k.GameObject(), obj);
  EXPECT_TRUE(obj->IsPersistent());
  EXPECT_EQ(&coretest::Keeper::Instance(), &k);

  // Clears the scene, which a persistent object has to survive with its component.
  world.UnloadScene();
  EXPECT_EQ(world.Find("[Keeper]"), obj);
  EXPECT_EQ(&coretest::Keeper::Instance(), &k);
}

TEST_F(SingletonTest, DestroyedMonoInstanceIsReplacedOnNextRead) {
  coretest::Keeper* first = &coretest::Keeper::Instance();
  world.Destroy(&first->GameObject());
  // The replacement is read only after a frame has carried out the destruction.
  world.Tick(0);
  coretest::Keeper* second = &coretest::Keeper::Instance();
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(world.Find("[Keeper]"), &second->GameObject());
  EXPECT_EQ(&coretest::Keeper::Instance(), second);
}

TEST_F(SingletonTest, ComponentPlacedInSceneClaimsTheInstanceAndPersistsItsRoot) {
  engine::SceneObject* root = world.CreateObject("Managers");
  engine::SceneObject* child = world.CreateObject("Game", &root->GetTransform());
  auto* gm = child->AddComponent<GameManager>();
  EXPECT_EQ(&GameManager::Instance(), gm);
  // The component sits on the child, yet the root is marked: the whole tree has to persist.
  EXPECT_TRUE(root->IsPersistent());
  EXPECT_EQ(world.Find("[GameManager]"), nullptr);  // no object was made for it
}

TEST_F(SingletonTest, SecondComponentComingToLifeDestroysItsObject) {
  engine::SceneObject* a = world.CreateObject("A");
  auto* first = a->AddComponent<GameManager>();
  engine::SceneObject* b = world.CreateObject("B");
  b->AddComponent<GameManager>();
  // The duplicate's object is looked up only after a frame, when it must be gone.
  world.Tick(0);
  EXPECT_EQ(world.Find("B"), nullptr);
  EXPECT_EQ(world.Find("A"), a);
  EXPECT_EQ(&GameManager::Instance(), first);
}

TEST_F(SingletonTest, SceneBuiltThenBroughtToLifeKeepsTheFirstInOrder) {
  // Components added to unborn objects do not claim the instance yet; that happens in BringToLife.
  engine::SceneObject* a = world.CreateUnborn("A");
  engine::SceneObject* b = world.CreateUnborn("B");
  a->AddComponent<UpdateManager>();
  auto* second = b->AddComponent<UpdateManager>();
  // The order of this list decides, not the order of creation, so the component on B wins although
  // A was built first.
  world.BringToLife({b, a});  // B comes to life first
  world.Tick(0);
  EXPECT_EQ(&UpdateManager::Instance(), second);
  EXPECT_EQ(world.Find("A"), nullptr);
}
