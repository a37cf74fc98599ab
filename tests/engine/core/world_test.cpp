// The world's lifecycle hooks, frame order, destruction, routines and cloning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

// Records every hook it receives as "<name>:<hook>".
class Probe : public Component {
 public:
  std::string name = "probe";
  Ref<SceneObject> other;
  Ref<Probe> peer;
  int frames = 0;

 protected:
  void OnCreate() override { g_calls.push_back(name + ":create"); }
  void OnEnable() override { g_calls.push_back(name + ":enable"); }
  void OnDisable() override { g_calls.push_back(name + ":disable"); }
  void OnStart() override { g_calls.push_back(name + ":start"); }
  void OnFrame() override {
    ++frames;
    g_calls.push_back(name + ":frame");
  }
  void OnLateFrame() override { g_calls.push_back(name + ":late"); }
  void OnDestroy() override { g_calls.push_back(name + ":destroy"); }
};

EMBER_REGISTER(Probe) {
  reflect::Register<Probe, Component>("Probe", "tests::Probe")
      .Field("name", &Probe::name)
      .Field("other", &Probe::other)
      .Field("peer", &Probe::peer);
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    world.SetFixedFrameTime(1.0f / 60.0f);
  }
  Probe* AddProbe(SceneObject* o, const std::string& n) {
    auto* p = o->AddComponent<Probe>();
    p->name = n;
    return p;
  }
  World world;
};

struct Failing : Component {
 protected:
  void OnFrame() override { throw std::runtime_error("boom"); }
};
}  // namespace

TEST_F(WorldTest, HooksRunInLifecycleOrder) {
  SceneObject* o = world.CreateObject("a");
  // AddComponent on a live object creates at once; the name is set after, so it logs "probe".
  AddProbe(o, "a");
  world.Tick(0);
  world.Tick(0);
  world.DestroyImmediate(o);
  const std::vector<std::string> want = {"probe:create", "probe:enable", "a:start", "a:frame", "a:late",
                                         "a:frame",      "a:late",       "a:disable", "a:destroy"};
  EXPECT_EQ(g_calls, want);
}

TEST_F(WorldTest, StartHooksRunInCreationOrderBeforeFirstFrame) {
  auto* b = AddProbe(world.CreateObject("b"), "b");
  auto* a = AddProbe(world.CreateObject("a"), "a");
  g_calls.clear();
  world.Tick(0);
  const std::vector<std::string> want = {"b:start", "a:start", "b:frame", "a:frame", "b:late", "a:late"};
  EXPECT_EQ(g_calls, want);
  EXPECT_TRUE(a->Started() && b->Started());
}

// Work asked for from a start hook runs once every start of that pass is over, before the frame
// hooks; asked for while it runs (or outside the starts), it waits for the next frame's starts.
TEST_F(WorldTest, AfterStartsRunsOnceTheStartsOfItsPassAreOver) {
  AddProbe(world.CreateObject("a"), "a");
  AddProbe(world.CreateObject("b"), "b");
  world.AfterStarts([&] {
    g_calls.push_back("after");
    world.AfterStarts([] { g_calls.push_back("after, asked while running"); });
  });
  g_calls.clear();
  world.Tick(0);
  const std::vector<std::string> first = {"a:start", "b:start", "after", "a:frame", "b:frame", "a:late", "b:late"};
  EXPECT_EQ(g_calls, first);
  g_calls.clear();
  world.Tick(0);
  const std::vector<std::string> second = {"after, asked while running", "a:frame", "b:frame", "a:late", "b:late"};
  EXPECT_EQ(g_calls, second);
  g_calls.clear();
  world.Tick(0);
  EXPECT_EQ(g_calls.front(), "a:frame") << "each runs once";
}

TEST_F(WorldTest, InactiveObjectsComeToLifeWhenFirstActivated) {
  SceneObject* o = world.CreateUnborn("late");
  o->SetActive(false);
  AddProbe(o, "late");
  world.BringToLife({o});
  world.Tick(0);
  EXPECT_TRUE(g_calls.empty());
  o->SetActive(true);
  world.Tick(0);
  const std::vector<std::string> want = {"late:create", "late:enable", "late:start", "late:frame", "late:late"};
  EXPECT_EQ(g_calls, want);
  g_calls.clear();
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"late:disable", "late:enable"}));
}

TEST_F(WorldTest, DestroyWaitsForItsDelayAndRefsReadAsNone) {
  SceneObject* o = world.CreateObject("doomed");
  SceneObject* child = world.CreateObject("child", &o->GetTransform());
  Ref<SceneObject> ref = o, childRef = child;
  world.Destroy(o, 0.05f);  // three frames at 1/60
  world.Tick(0);
  world.Tick(0);
  EXPECT_TRUE(ref);
  world.Tick(0);
  world.Tick(0);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world.Find("doomed"), nullptr);
}

TEST_F(WorldTest, FindSeesOnlyActiveLiveObjects) {
  SceneObject* o = world.CreateObject("[UI]");
  o->SetTag("MainCamera");
  EXPECT_EQ(world.Find("[UI]"), o);
  EXPECT_EQ(world.FindWithTag("MainCamera"), o);
  o->SetActive(false);
  EXPECT_EQ(world.Find("[UI]"), nullptr);
  EXPECT_EQ(world.FindIncludingInactive("[UI]"), o);
  SceneObject* t = world.CreateTemplate("[UI]");
  EXPECT_NE(world.FindIncludingInactive("[UI]"), t);
}

TEST_F(WorldTest, AFailingHookIsLoggedAndOthersStillRun) {
  CaptureSink log;
  world.CreateObject("bad")->AddComponent<Failing>();
  AddProbe(world.CreateObject("good"), "good");
  world.Tick(0);
  EXPECT_EQ(log.Count(LogLevel::Error, "failure in frame hook: boom"), 1);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "good:frame"), g_calls.end());
}

namespace {
Routine CountFrames(std::vector<std::int64_t>& seen, int steps) {
  for (int i = 0; i < steps; ++i) {
    seen.push_back(Time::FrameCount());
    co_yield nullptr;
  }
}
}  // namespace

TEST_F(WorldTest, RoutinesStepOncePerFrameAndStopWhenDeactivated) {
  SceneObject* o = world.CreateObject("r");
  auto* p = AddProbe(o, "r");
  std::vector<std::int64_t> seen;
  world.Tick(0);  // frame 1
  p->StartRoutine(CountFrames(seen, 10));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1}));  // first step at once
  world.Tick(0);
  world.Tick(0);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
  o->SetActive(false);
  world.Tick(0);
  o->SetActive(true);
  world.Tick(0);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WorldTest, InstantiateCopiesFieldsAndRemapsReferencesInsideTheTree) {
  SceneObject* tpl = world.CreateTemplate("Stone");
  SceneObject* tplChild = world.CreateTemplate("Pivot", &tpl->GetTransform());
  SceneObject* outside = world.CreateObject("Outside");
  auto* a = tpl->AddComponent<Probe>();
  a->name = "root";
  a->other = tplChild;
  auto* b = tplChild->AddComponent<Probe>();
  b->name = "child";
  b->peer = a;
  b->other = outside;
  tpl->GetTransform().SetLocalPosition({1, 2, 3});
  tpl->SetLayer(6);

  SceneObject* clone = world.Instantiate(*tpl);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Name(), "Stone");
  EXPECT_EQ(clone->Layer(), 6);
  EXPECT_EQ(clone->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  auto* ca = clone->GetComponent<Probe>();
  SceneObject* cchild = &clone->GetTransform().GetChild(0)->Object();
  auto* cb = cchild->GetComponent<Probe>();
  ASSERT_TRUE(ca && cb);
  EXPECT_EQ(ca->name, "root");
  EXPECT_EQ(ca->other.Get(), cchild);   // inside the tree: remapped
  EXPECT_EQ(cb->peer.Get(), ca);
  EXPECT_EQ(cb->other.Get(), outside);  // outside the tree: kept
  // Clones come to life at once; templates never do.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "root:create"), 1);
  EXPECT_EQ(world.Find("Stone"), clone);
}

TEST_F(WorldTest, ReparentingKeepsWorldOrLocalValues) {
  SceneObject* p = world.CreateObject("p");
  p->GetTransform().SetPosition({10, 0, 0});
  p->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* c = world.CreateObject("c");
  c->GetTransform().SetPosition({11, 0, 0});
  c->GetTransform().SetParent(&p->GetTransform(), true);
  EXPECT_NEAR(c->GetTransform().Position().x, 11.0f, 1e-5f);
  EXPECT_NEAR(c->GetTransform().LocalPosition().x, 0.5f, 1e-5f);
  SceneObject* d = world.CreateObject("d");
  d->GetTransform().SetLocalPosition({1, 0, 0});
  d->GetTransform().SetParent(&p->GetTransform(), false);
  EXPECT_NEAR(d->GetTransform().Position().x, 12.0f, 1e-5f);
  EXPECT_EQ(p->GetTransform().Find("c"), &c->GetTransform());
  EXPECT_EQ(d->GetTransform().SiblingIndex(), 1);
  d->GetTransform().SetAsFirstSibling();
  EXPECT_EQ(d->GetTransform().SiblingIndex(), 0);
}

namespace {
// What "active in the hierarchy" means, walked the slow way: active itself and under active parents.
bool ActiveAlongParentChain(const SceneObject& o) {
  for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
    if (!t->Object().ActiveSelf()) return false;
  return true;
}
}  // namespace

TEST_F(WorldTest, ActiveInHierarchyFollowsEveryActivationAndReparenting) {
  // A forest of eight objects edited at random: after every edit each object's answer matches the
  // parent chain, and its probe has seen exactly one more enable than disable while it is active.
  std::vector<SceneObject*> objs;
  std::vector<Probe*> probes;
  for (int i = 0; i < 8; ++i) {
    Transform* parent = i >= 2 ? &objs[static_cast<size_t>(i / 2 - 1)]->GetTransform() : nullptr;
    objs.push_back(world.CreateObject("o" + std::to_string(i), parent));
    probes.push_back(AddProbe(objs.back(), "o" + std::to_string(i)));
  }
  g_calls.clear();  // all eight came to life enabled, under the default name
  auto balance = [&](size_t i) {
    const std::string& n = probes[i]->name;
    return 1 + std::count(g_calls.begin(), g_calls.end(), n + ":enable") -
           std::count(g_calls.begin(), g_calls.end(), n + ":disable");
  };
  Random::Seed(7);
  for (int step = 0; step < 400; ++step) {
    const size_t i = static_cast<size_t>(Random::Range(0, 8));
    switch (Random::Range(0, 3)) {
      case 0: objs[i]->SetActive(!objs[i]->ActiveSelf()); break;
      case 1: objs[i]->GetTransform().SetParent(&objs[static_cast<size_t>(Random::Range(0, 8))]->GetTransform()); break;
      default: objs[i]->GetTransform().SetParent(nullptr); break;
    }
    for (size_t k = 0; k < objs.size(); ++k) {
      ASSERT_EQ(objs[k]->ActiveInHierarchy(), ActiveAlongParentChain(*objs[k])) << "step " << step << " object " << k;
      ASSERT_EQ(balance(k), objs[k]->ActiveInHierarchy() ? 1 : 0) << "step " << step << " object " << k;
    }
  }
  // A child created under an inactive parent starts inactive and does not come to life.
  objs[0]->GetTransform().SetParent(nullptr);
  objs[0]->SetActive(false);
  SceneObject* late = world.CreateObject("late", &objs[0]->GetTransform());
  AddProbe(late, "late");
  EXPECT_FALSE(late->ActiveInHierarchy());
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "late:create"), 0);
  objs[0]->SetActive(true);
  EXPECT_TRUE(late->ActiveInHierarchy());
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "late:enable"), 1);
}

namespace {
// On its first frame, runs `act` (switches other components on or off).
class Switcher : public Component {
 public:
  std::function<void()> act;

 protected:
  void OnFrame() override {
    if (act) std::exchange(act, nullptr)();
  }
};
}  // namespace

TEST_F(WorldTest, AFrameWalkReachesWhatJoinsAheadOfItAndSkipsWhatLeaves) {
  // Seventy probes, so the walk crosses a 64-component word, and a switcher in the middle.
  std::vector<Probe*> probes;
  Switcher* switcher = nullptr;
  for (int i = 0; i < 70; ++i) {
    if (i == 35) switcher = world.CreateObject("switcher")->AddComponent<Switcher>();
    probes.push_back(AddProbe(world.CreateObject("p"), "p" + std::to_string(i)));
  }
  probes[60]->SetEnabled(false);
  world.Tick(0);  // every enabled probe starts and has one frame
  switcher->act = [&] {
    probes[10]->SetEnabled(false);              // behind: its frame already ran
    probes[69]->GameObject().SetActive(false);  // ahead: skipped from now on
    probes[68]->SetEnabled(false);
    probes[68]->SetEnabled(true);               // off and on again ahead: still reached
    probes[60]->SetEnabled(true);               // joins ahead: starts next frame, so no frame yet
    AddProbe(world.CreateObject("new"), "new");  // joins the next frame's walk
  };
  g_calls.clear();
  world.Tick(0);
  auto count = [](const std::string& call) { return std::count(g_calls.begin(), g_calls.end(), call); };
  EXPECT_EQ(count("p10:frame"), 1);
  EXPECT_EQ(count("p69:frame"), 0);
  EXPECT_EQ(count("p68:frame"), 1);
  EXPECT_EQ(count("p60:frame"), 0);
  EXPECT_EQ(count("new:frame"), 0);
  EXPECT_EQ(count("p67:late"), 1);
  g_calls.clear();
  world.Tick(0);
  EXPECT_EQ(count("p10:frame"), 0);
  EXPECT_EQ(count("p69:frame"), 0);
  EXPECT_EQ(count("p68:frame"), 1);
  EXPECT_EQ(count("p60:start"), 1);
  EXPECT_EQ(count("p60:frame"), 1);
  EXPECT_EQ(count("new:start"), 1);
  EXPECT_EQ(count("new:frame"), 1);
}

TEST_F(WorldTest, UnloadSceneKeepsPersistentRoots) {
  SceneObject* keep = world.CreateObject("[GameManager]");
  keep->SetPersistent(true);
  world.CreateObject("Level");
  world.UnloadScene();
  EXPECT_EQ(world.Find("[GameManager]"), keep);
  EXPECT_EQ(world.Find("Level"), nullptr);
}

TEST(WorldReset, ResetHooksRunWhenAWorldEnds) {
  static int resets = 0;
  static bool added = false;
  if (!added) {
    World::AddResetHook([] { ++resets; });
    added = true;
  }
  const int before = resets;
  { World w; }
  EXPECT_EQ(resets, before + 1);
}

namespace {
struct FixedStepCounter : Component {
  int steps = 0;

 protected:
  void OnFixedStep() override { ++steps; }
};
}  // namespace

// After a long frame (a stall, a breakpoint, a fast-forward) the world runs at most a handful of
// fixed steps and forgets the rest, so the next, short frame does not spend itself catching up.
TEST(WorldFixedSteps, ALongFrameIsCappedAndTheNextShortFrameDoesNotCatchUp) {
  struct Case {
    float longFrame, timeScale;
    int stepsInLong;
  };
  const Case cases[] = {
      {0.1f, 1.0f, 5},  // under the cap: every step runs
      {0.1f, 4.0f, 8},  // 20 steps due, 8 run, the rest dropped
      {5.0f, 2.0f, 8},  // the frame time is capped first, then the steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.longFrame) + " s at x" + std::to_string(c.timeScale));
    World world;
    auto* counter = world.CreateObject("counter")->AddComponent<FixedStepCounter>();
    world.Tick(0.02f);  // started, with exactly one step's time used up
    counter->steps = 0;
    Time::SetTimeScale(c.timeScale);
    world.Tick(c.longFrame);
    EXPECT_EQ(counter->steps, c.stepsInLong);
    counter->steps = 0;
    Time::SetTimeScale(1.0f);
    world.Tick(0.02f);
    EXPECT_EQ(counter->steps, 1);
  }
}
