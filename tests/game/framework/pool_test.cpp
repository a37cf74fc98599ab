// Scene-object pools (keys, the queue's scan, parking, limits, freeing, placement) and reference
// pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/ObjectPool.h"
#include "game/framework/ReferencePool.h"

using ORVEX::Manager::ObjectPool;
using ORVEX::Manager::Pool;
using ORVEX::Manager::ReferenceBase;
using ORVEX::Manager::ReferencePool;

namespace pooltest {

// Shared log of the Wake and Recycle calls in the order they happen. It is a global, so it
// outlives a single test and SetUp has to empty it before the next one compares the whole list.
std::vector<std::string> g_events;

// A pooled component that records what it sees when the pool talks to it.
class Spark : public engine::Component, public IPool {
 public:
  // Counted per component, so two wakes on one instance show that it was reused, which the shared
  // log alone cannot tell.
  int wakes = 0, recycles = 0;
  void Wake() override {
    // The active flag is read during the call, so the logged text shows whether activation came
    // before or after the pool's call.
    ++wakes;
    g_events.push_back(std::string("wake active=") + (GameObject().ActiveSelf() ? "1" : "0"));
  }
  void Recycle() override {
    ++recycles;
    // Compares the parent's name with the literal "Spark", so it recognises parking only under a
    // parent of that name. An object with no parent counts as not parked, and the first test keeps
    // the null parent from being dereferenced.
    const bool parked = GameObject().GetTransform().Parent() && GameObject().GetTransform().Parent()->Object().Name() == "Spark";
    g_events.push_back(std::string("recycle active=") + (GameObject().ActiveSelf() ? "1" : "0") +
                       " parked=" + (parked ? "1" : "0"));
  }
};

class Token : public ReferenceBase {};

}  // namespace pooltest

// The prefab text written by Prefab() names its component as "Spark", so the type has to be
// registered under exactly that name for the prefab to carry one.
EMBER_REGISTER(PoolTestTypes) {
  engine::reflect::Register<pooltest::Spark, engine::Component>("Spark", "pooltest::Spark");
}

using pooltest::Spark;
using pooltest::Token;

namespace {

// Googletest builds a new fixture for each test, so each one has its own world, while the pools
// and assets are reached through Instance(). Map sizes such as 1u are exact and rely on a test
// starting with no pools from an earlier one.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetFixedFrameTime(1.0f / 60.0f);
    pooltest::g_events.clear();
  }
  // The asset store is reached through a singleton and does not go away with the fixture. Without
  // the clear, a prefab loaded here could still be found under its path in the next test.
  void TearDown() override { engine::Assets::Instance().Clear(); }
  ObjectPool& Pools() { return ObjectPool::Instance(); }
  // Finds a pool's parking object by its key among the root's children. It gives null when there
  // is no such pool, which the tests use to see whether one exists.
  engine::SceneObject* PoolParent(const std::string& name) {
    engine::Transform* t = Pools().Root()->GetTransform().Find(name);
    return t ? &t->Object() : nullptr;
  }
  // Builds the JSON by hand: the name "Ember" gives {"prefab": {"name": "Ember"}}, and withSpark
  // adds the components list after the name. The name is not escaped, so it must not contain
  // quotes. A failed ASSERT leaves only this helper, and the calling test runs on.
  void Prefab(const std::string& path, const std::string& name, bool withSpark = false) {
    const std::string components = withSpark ? R"(, "components": [{"type": "Spark"}])" : "";
    ASSERT_NE(engine::Assets::Instance().LoadPrefabFromText(path, R"({"prefab": {"name": ")" + name + "\"" +
                                                                      components + "}}"),
              nullptr)
        << engine::Assets::Instance().LastError();
  }
  engine::World world;
};

}  // namespace

TEST_F(PoolTest, RootIsMadeOnceAndSurvivesSceneLoads) {
  engine::SceneObject* root = Pools().Root();
  EXPECT_EQ(root->Name(), "[ObjectPool]");
  EXPECT_TRUE(root->IsPersistent());
  EXPECT_EQ(Pools().Root(), root);
  world.UnloadScene();
  EXPECT_EQ(Pools().Root(), root);
}

TEST_F(PoolTest, RootFoundByNameIsUsedAsItIs) {
  // Has to be made before the first call to Root(), otherwise the pool would find no object of
  // that name and make its own.
  engine::SceneObject* existing = world.CreateObject("[ObjectPool]");
  EXPECT_EQ(Pools().Root(), existing);
  EXPECT_FALSE(existing->IsPersistent());  // found, not marked again
}

TEST_F(PoolTest, KeysAreTheLastPathSegment) {
  struct Case {
    std::string path, key;
  };
  const Case cases[] = {{"Prefab/FireSmallYellow", "FireSmallYellow"}, {"Fire", "Fire"}, {"a/b/c", "c"}};
  for (const Case& c : cases) EXPECT_EQ(ObjectPool::KeyOfPath(c.path), c.key) << c.path;
}

TEST_F(PoolTest, PathsEndingAlikeShareOnePool) {
  Prefab("Prefab/Fire", "FireA");
  Prefab("Effects/Fire", "FireB");
  engine::SceneObject* a = Pools().Instantiate("Prefab/Fire");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name(), "Fire");  // named after the pool, not the prefab
  // Returns the only clone to the pool, so the next request, by the other path, can be served
  // without cloning.
  Pools().Destory(a);
  EXPECT_EQ(Pools().Instantiate("Effects/Fire"), a);  // a free object from either serves both
  EXPECT_EQ(Pools().GameObjectMap.size(), 1u);
  // Nothing is free now, so this one is cloned from the prefab named "FireB". It is still called
  // "Fire", which shows that the name comes from the key.
  engine::SceneObject* b = Pools().Instantiate("Effects/Fire");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->Name(), "Fire");
}

TEST_F(PoolTest, PathWithoutSlashUsesTheWholePath) {
  Prefab("Ember", "Whatever");
  engine::SceneObject* e = Pools().Instantiate("Ember");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Name(), "Ember");
  EXPECT_TRUE(Pools().GameObjectMap.count("Ember"));
  ASSERT_NE(PoolParent("Ember"), nullptr);
}

TEST_F(PoolTest, FreshCloneGivenBackStandsTwiceButIsHandedOutOnce) {
  engine::SceneObject* src = world.CreateObject("Rock");
  engine::SceneObject* a = Pools().Instantiate(src);
  EXPECT_NE(a, src);
  EXPECT_EQ(a->GetTransform().Parent(), nullptr);  // not re-parented until given back
  Pools().Destory(a);
  // The same object has two entries, one from being made and one from being given back.
  EXPECT_EQ(Pools().GameObjectMap.at("Rock")->Count(), 2u);
  EXPECT_EQ(Pools().Instantiate(src), a);
  // The second entry for `a` is still in the queue while `a` is in use. The pool has to pass over
  // it and clone, or two callers would share one object.
  engine::SceneObject* b = Pools().Instantiate(src);
  EXPECT_NE(b, a);
  EXPECT_NE(b, src);
  EXPECT_EQ(b->Name(), "Rock");
}

TEST_F(PoolTest, GivenBackObjectsAreParkedInactiveUnderThePoolParent) {
  engine::SceneObject* src = world.CreateObject("Rock");
  engine::SceneObject* a = Pools().Instantiate(src);
  // Moved away from the origin so that the check below can tell a kept world position from one
  // reset by the parking.
  a->GetTransform().SetPosition({3, 4, 5});
  Pools().Destory(a);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(a->GetTransform().Parent(), &PoolParent("Rock")->GetTransform());
  EXPECT_NEAR(glm::length(a->GetTransform().Position() - glm::vec3(3, 4, 5)), 0, 1e-5f);
  EXPECT_EQ(Pools().Instantiate(src), a);
  EXPECT_TRUE(a->ActiveSelf());
}

TEST_F(PoolTest, GivingBackAnObjectNoPoolMadeCreatesItsPool) {
  engine::SceneObject* label = world.CreateObject("HandLabel");
  // The pool never saw this object before, so its name alone decides the key. Asking with the same
  // object as the source then returns it, not a copy of it.
  Pools().Destory(label);
  engine::SceneObject* parent = PoolParent("HandLabel");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(label->GetTransform().Parent(), &parent->GetTransform());
  EXPECT_FALSE(label->ActiveSelf());
  EXPECT_EQ(Pools().Instantiate(label), label);
}

TEST_F(PoolTest, FullPoolRefusesAndLogsInRed) {
  engine::CaptureSink sink;
  Pool<> pool;
  // This pool is used directly, not through ObjectPool, so that it can have a limit of 2. Its
  // clones take the name "Small" given here, not the source's.
  pool.Init(&Pools().Root()->GetTransform(), "Small", 2);
  engine::SceneObject* src = world.CreateObject("Src");
  engine::SceneObject* a = pool.Instantiate(src);
  engine::SceneObject* b = pool.Instantiate(src);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Name(), "Small");
  EXPECT_EQ(pool.Instantiate(src), nullptr);
  EXPECT_EQ(sink.Count("<color=#FF0000>Pool超过最大个数</color>"), 1);
  // The limit stops new clones, not reuse: once `b` is back, the full pool can serve again.
  pool.Destory(b);
  EXPECT_EQ(pool.Instantiate(src), b);
}

TEST_F(PoolTest, MissingResourceLogsInYellowAndChangesNothing) {
  engine::CaptureSink sink;
  EXPECT_EQ(Pools().Instantiate("Prefab/NoSuchThing"), nullptr);
  EXPECT_EQ(sink.Count(engine::LogLevel::Info, "<color=#FFEB04>Prefab/NoSuchThing 下 NoSuchThing 错误！</color>"), 1);
  // The pool is created before the resource is looked up, so the key stays in the map after the
  // failure, with nothing queued. at() would throw if the entry were missing.
  EXPECT_EQ(Pools().GameObjectMap.at("NoSuchThing")->Count(), 0u);
  EXPECT_EQ(Pools().Instantiate<Spark>("Prefab/NoSpark"), nullptr);
  // The typed form names the component type in its message, where the untyped one above names the
  // key.
  EXPECT_EQ(sink.Count("<color=#FFEB04>Prefab/NoSpark 下 Spark 错误！</color>"), 1);
}

TEST_F(PoolTest, TypedPoolWakesAfterActivationAndRecyclesBeforeParking) {
  Prefab("Prefab/Spark", "Spark", true);
  Spark* s = Pools().Instantiate<Spark>("Prefab/Spark");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GameObject().Name(), "Spark");
  Pools().Destory(s);
  Spark* again = Pools().Instantiate<Spark>("Prefab/Spark");
  EXPECT_EQ(again, s);
  // Wake sees an active object. Recycle runs while the object is still active and not yet under
  // the pool parent, so a component can clean up in its place in the scene before it is put away.
  const std::vector<std::string> want = {"wake active=1", "recycle active=1 parked=0", "wake active=1"};
  EXPECT_EQ(pooltest::g_events, want);
  EXPECT_EQ(s->wakes, 2);
  EXPECT_EQ(s->recycles, 1);
  EXPECT_EQ(Pools().GetPoolType<Spark>().size(), 1u);
}

// Reserved clones are made ahead and stand in for on-demand clones: a hand-out takes a free
// object first, a reserved one only where it would have cloned, the oldest first, and nothing
// is made in play any more.
TEST_F(PoolTest, ReservedClonesAreHandedOutWhereClonesWouldBeMadeOldestFirst) {
  Prefab("Prefab/Ember", "Ember");
  Pools().Reserve("Prefab/Ember", 3);
  // Children stand in the order they were made, so `made[0]` is the oldest clone and the hand-outs
  // below can be checked against the index.
  engine::Transform& parked = PoolParent("Ember")->GetTransform();
  ASSERT_EQ(parked.ChildCount(), 3);
  std::vector<engine::SceneObject*> made;
  for (int i = 0; i < 3; ++i) {
    made.push_back(&parked.GetChild(i)->Object());
    EXPECT_FALSE(made.back()->ActiveSelf());
    EXPECT_EQ(made.back()->Name(), "Ember");
  }
  EXPECT_EQ(Pools().GameObjectMap.at("Ember")->Count(), 0u);  // aside, not in the queue
  const size_t objects = world.ObjectCount();

  engine::SceneObject* a = Pools().Instantiate("Prefab/Ember");
  EXPECT_EQ(a, made[0]);
  EXPECT_TRUE(a->ActiveSelf());
  // Puts `a` in the queue as a free object while two reserved clones remain, so that the next
  // request has to choose between them.
  Pools().Destory(a);
  EXPECT_EQ(Pools().Instantiate("Prefab/Ember"), a);  // the free one before a reserved one
  EXPECT_EQ(Pools().Instantiate("Prefab/Ember"), made[1]);
  EXPECT_EQ(Pools().Instantiate("Prefab/Ember"), made[2]);
  EXPECT_EQ(world.ObjectCount(), objects);
  // Past the reserve the pool clones on demand again; a later reserve counts every clone made.
  engine::SceneObject* d = Pools().Instantiate("Prefab/Ember");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(world.ObjectCount(), objects + 1);
  // Three reserved clones and `d` make four, so a reserve of 4 is already met and creates nothing.
  Pools().Reserve("Prefab/Ember", 4);
  EXPECT_EQ(world.ObjectCount(), objects + 1);
}

TEST_F(PoolTest, ReserveStopsAtThePoolsLimit) {
  engine::CaptureSink sink;
  Pool<> pool;
  pool.Init(&Pools().Root()->GetTransform(), "Small", 2);
  Prefab("Prefab/Pebble", "Pebble");
  // Taken after the pool and prefab are set up, so the difference counts only the clones. Five are
  // asked for, but the limit of 2 allows two.
  const size_t objects = world.ObjectCount();
  pool.Reserve("Prefab/Pebble", 5);
  EXPECT_EQ(world.ObjectCount(), objects + 2);
  EXPECT_NE(pool.Instantiate("Prefab/Pebble"), nullptr);
  EXPECT_NE(pool.Instantiate("Prefab/Pebble"), nullptr);
  // Reserved clones count towards the limit. With both handed out, the third request is refused,
  // just as it would be for clones made on demand.
  EXPECT_EQ(pool.Instantiate("Prefab/Pebble"), nullptr);
  EXPECT_EQ(sink.Count("<color=#FF0000>Pool超过最大个数</color>"), 1);
  EXPECT_EQ(world.ObjectCount(), objects + 2);
}

TEST_F(PoolTest, DroppedReserveIsDestroyedAndMadeAgainLater) {
  Prefab("Prefab/Ember", "Ember");
  Pools().Reserve("Prefab/Ember", 2);
  engine::Transform& parked = PoolParent("Ember")->GetTransform();
  // Held as Ref because the handle tests false once its object is destroyed, where a raw pointer
  // would dangle.
  engine::Ref<engine::SceneObject> first = &parked.GetChild(0)->Object();
  engine::Ref<engine::SceneObject> second = &parked.GetChild(1)->Object();
  EXPECT_EQ(Pools().Instantiate("Prefab/Ember"), first.Get());
  Pools().DropReserved("Prefab/Ember");
  // The handles are read only after a tick, which gives a deferred destruction time to happen.
  // `first` was handed out before the drop and no longer belongs to the reserve, so it survives.
  world.Tick(0);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  // The dropped one no longer counts: reserving two again makes one new clone, which is handed out.
  const size_t objects = world.ObjectCount();
  // `first` is in use but still counts as one of the two, so only one clone is missing.
  Pools().Reserve("Prefab/Ember", 2);
  EXPECT_EQ(world.ObjectCount(), objects + 1);
  engine::SceneObject* next = Pools().Instantiate("Prefab/Ember");
  EXPECT_NE(next, first.Get());
  EXPECT_EQ(world.ObjectCount(), objects + 1);
}

TEST_F(PoolTest, ReservedComponentIsWokenAndRecycledOnceThenWokenAtItsHandOut) {
  Prefab("Prefab/Spark", "Spark", true);
  // The wake and recycle happen while reserving, before anyone asks for the object. The hand-out
  // adds a second wake, which gives 2 wakes and 1 recycle.
  Pools().Reserve<Spark>("Prefab/Spark", 1);
  EXPECT_EQ(pooltest::g_events, (std::vector<std::string>{"wake active=1", "recycle active=1 parked=0"}));
  Spark* s = Pools().Instantiate<Spark>("Prefab/Spark");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->GameObject().ActiveSelf());
  EXPECT_EQ(s->wakes, 2);
  EXPECT_EQ(s->recycles, 1);
  EXPECT_EQ(pooltest::g_events.back(), "wake active=1");
}

TEST_F(PoolTest, ObjectAndTypedPoolsOfOneNameAreSeparate) {
  Prefab("Prefab/Spark", "Spark", true);
  engine::SceneObject* plain = Pools().Instantiate("Prefab/Spark");
  Spark* typed = Pools().Instantiate<Spark>("Prefab/Spark");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(typed, nullptr);
  EXPECT_NE(&typed->GameObject(), plain);
  // Both pools have the key "Spark" but live in different maps, so a plain request can never be
  // answered with an object of the typed pool.
  EXPECT_EQ(Pools().GameObjectMap.size(), 1u);
  EXPECT_EQ(Pools().ObjectPoolMap.size(), 1u);
}

TEST_F(PoolTest, FreeDestroysQueuedObjectsAndThePoolParent) {
  engine::CaptureSink sink;
  engine::SceneObject* src = world.CreateObject("Rock");
  engine::SceneObject* a = Pools().Instantiate(src);
  Pools().Destory(a);
  engine::Ref<engine::SceneObject> parent = PoolParent("Rock");
  engine::Ref<engine::SceneObject> ra = a;
  Pools().Free(a);
  world.Tick(0);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(Pools().GameObjectMap.count("Rock"));
  // `src` has the same name and so leads to the same key, whose pool is already gone: this only
  // logs. `src` itself was never queued, so it outlived the first Free and can be cloned again
  // below.
  Pools().Free(src);
  EXPECT_EQ(sink.Count("<color=#FF0000>Rock 池子不存在！</color>"), 1);
  // A later use of the key makes a fresh pool.
  EXPECT_NE(Pools().Instantiate(src), nullptr);
  EXPECT_NE(PoolParent("Rock"), nullptr);
}

TEST_F(PoolTest, TypedFreeLooksThePoolUpByTypeName) {
  engine::CaptureSink sink;
  Prefab("Prefab/Spark", "Spark", true);
  Prefab("Prefab/BigSpark", "BigSpark", true);
  Spark* s = Pools().Instantiate<Spark>("Prefab/Spark");
  Spark* big = Pools().Instantiate<Spark>("Prefab/BigSpark");
  Pools().Free(big);  // frees "Spark" (the type's name), whatever `big` is
  EXPECT_FALSE(Pools().ObjectPoolMap.count("Spark"));
  EXPECT_TRUE(Pools().ObjectPoolMap.count("BigSpark"));
  // The pool under the type's name went with the call for `big`, so this one finds nothing and
  // logs, even though `s` came from that pool.
  Pools().Free(s);
  EXPECT_EQ(sink.Count("<color=#FF0000>Spark 池子不存在！</color>"), 1);
}

TEST_F(PoolTest, ExtendedFormsPlaceTheObject) {
  engine::SceneObject* src = world.CreateObject("Rock");
  engine::SceneObject* holder = world.CreateObject("Holder");
  holder->GetTransform().SetPosition({10, 0, 0});
  // glm's quaternion constructor takes w first, so this is the identity rotation.
  const glm::quat none(1, 0, 0, 0);

  engine::SceneObject* a = Pools().Instantiate(src, {1, 2, 3}, none);
  EXPECT_EQ(a->GetTransform().Parent(), nullptr);
  EXPECT_NEAR(glm::length(a->GetTransform().Position() - glm::vec3(1, 2, 3)), 0, 1e-5f);

  // With Space::Self the position is relative to the holder: (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
  // With Space::World below, the same numbers are the final position despite the parent.
  engine::SceneObject* b = Pools().Instantiate(src, {1, 2, 3}, none, &holder->GetTransform(), engine::Space::Self);
  EXPECT_EQ(b->GetTransform().Parent(), &holder->GetTransform());
  EXPECT_NEAR(glm::length(b->GetTransform().Position() - glm::vec3(11, 2, 3)), 0, 1e-5f);

  engine::SceneObject* c = Pools().Instantiate(src, {1, 2, 3}, none, &holder->GetTransform(), engine::Space::World);
  EXPECT_NEAR(glm::length(c->GetTransform().Position() - glm::vec3(1, 2, 3)), 0, 1e-5f);

  c->GetTransform().SetPosition({5, 5, 5});
  Pools().Destory(c);
  // `c` is the only free object, so it is the one returned. This form sets only the parent, and
  // the world position (5, 5, 5) survives both parking and the new parent.
  engine::SceneObject* d = Pools().Instantiate(src, &holder->GetTransform());
  EXPECT_EQ(d, c);
  EXPECT_EQ(d->GetTransform().Parent(), &holder->GetTransform());
  EXPECT_NEAR(glm::length(d->GetTransform().Position() - glm::vec3(5, 5, 5)), 0, 1e-5f);  // world position kept

  // A failed load has to return null before the placement is applied, as there is no transform to
  // move.
  EXPECT_EQ(Pools().Instantiate("Prefab/Missing", {1, 1, 1}, none, &holder->GetTransform(), engine::Space::Self),
            nullptr);
}

TEST_F(PoolTest, ObjectsDestroyedBehindThePoolsBackAreDropped) {
  engine::SceneObject* src = world.CreateObject("Rock");
  engine::SceneObject* a = Pools().Instantiate(src);
  Pools().Destory(a);
  // Destroys the object while the pool still has two entries for it. The next request must drop
  // both and clone, which leaves a count of 1 for `b` alone.
  world.DestroyImmediate(a);
  engine::SceneObject* b = Pools().Instantiate(src);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_EQ(Pools().GameObjectMap.at("Rock")->Count(), 1u);
}

TEST_F(PoolTest, ReferencePoolHandsOutUpToTenAndReuses) {
  engine::CaptureSink sink;
  std::vector<std::shared_ptr<Token>> held;
  for (int i = 0; i < 10; ++i) {
    held.push_back(ReferencePool::Instance().Instantiate<Token>());
    ASSERT_NE(held.back(), nullptr);
    EXPECT_TRUE(held.back()->active);
  }
  EXPECT_EQ(ReferencePool::Instance().Instantiate<Token>(), nullptr);
  EXPECT_EQ(sink.Count("<color=#FFEB04>对象已经new最大数量</color>"), 1);
  // Gives back one from the middle, so the pool has to search its objects for a free one and
  // cannot simply take the first or last.
  ReferencePool::Instance().Destory(held[3]);
  EXPECT_FALSE(held[3]->active);
  EXPECT_EQ(ReferencePool::Instance().Instantiate<Token>(), held[3]);
  EXPECT_TRUE(held[3]->active);
}

TEST_F(PoolTest, ReferencePoolGivenBackNothingFreesThePool) {
  engine::CaptureSink sink;
  // The type is spelled out because it cannot be deduced from nullptr, and it is what selects the
  // pool.
  ReferencePool::Instance().Destory<Token>(nullptr);  // no pool: nothing at all
  EXPECT_EQ(sink.Entries().size(), 0u);
  EXPECT_TRUE(ReferencePool::Instance().ReferenceMap.empty());

  auto t = ReferencePool::Instance().Instantiate<Token>();
  ReferencePool::Instance().Destory<Token>(nullptr);
  EXPECT_EQ(sink.Count("<color=#FFEB04>释放Token的所有引用</color>"), 1);
  EXPECT_TRUE(ReferencePool::Instance().ReferenceMap.empty());
  EXPECT_TRUE(t->active);  // a caller's object outlives the pool

  // Giving back to a pool that does not exist makes it, with the object free in it.
  ReferencePool::Instance().Destory(t);
  // Asserted before the element is read, since indexing an empty list would be undefined
  // behaviour. A pool made this way gets the same limit of ten as one made by Instantiate.
  ASSERT_EQ(ReferencePool::Instance().GetPoolType<Token>().size(), 1u);
  EXPECT_EQ(ReferencePool::Instance().GetPoolType<Token>()[0]->maxCount, 10);
  EXPECT_EQ(ReferencePool::Instance().Instantiate<Token>(), t);
}
