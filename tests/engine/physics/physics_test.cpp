// Contacts in a running world: a trigger reports the start and the end of each overlap once to
// both objects, colliders leave with their enabled state and their object's, handlers may change
// anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {

std::vector<std::string> g_contacts;  // beginnings
std::vector<std::string> g_ends;

// Writes "<own object><-<other object>" for every contact it hears begin (and to g_ends for
// every one it hears end); may run an action on a beginning.
class ContactProbe : public Component {
 public:
  std::function<void(Collider&)> action;

 protected:
  void OnContactBegin(Collider& other) override {
    g_contacts.push_back(GameObject().Name() + "<-" + other.GameObject().Name());
    if (action) action(other);
  }
  void OnContactEnd(Collider& other) override { g_ends.push_back(GameObject().Name() + "<-" + other.GameObject().Name()); }
};

EMBER_REGISTER(ContactProbe) { reflect::Register<ContactProbe, Component>("ContactProbe", "tests::ContactProbe"); }

void ExpectNear(const glm::vec3& got, const glm::vec3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_contacts.clear();
    g_ends.clear();
    world.SetFixedFrameTime(Time::kFixedDeltaTime);  // one fixed step a frame
    Physics::Instance().Attach(world);
  }
  void TearDown() override { MeshCollider::meshPoints = nullptr; }

  // The lava head: a small solid sphere on layer 6.
  SceneObject* Head(glm::vec3 at, float radius = 0.25f) {
    SceneObject* o = world.CreateObject("head");
    o->SetLayer(6);
    o->GetTransform().SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = radius;
    o->AddComponent<ContactProbe>();
    return o;
  }
  SceneObject* BoxTrigger(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(1)) {
    SceneObject* o = world.CreateObject(name);
    o->GetTransform().SetPosition(at);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = true;
    o->AddComponent<ContactProbe>();
    return o;
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(g_contacts.begin(), g_contacts.end(), entry));
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(Time::kFixedDeltaTime);
  }

  World world;
};

}  // namespace

TEST_F(PhysicsTest, ContactBeginsOncePerOverlapStartOnBothObjects) {
  BoxTrigger("stone", {0, 0, 0});
  SceneObject* head = Head({-3, 0, 0});
  std::vector<int> beganAtStep;
  for (int step = 0; step < 60; ++step) {  // across the stone, and back again
    const float x = step < 30 ? -3.0f + 0.2f * step : 3.0f - 0.2f * (step - 30);
    head->GetTransform().SetPosition({x, 0, 0});
    const size_t before = g_contacts.size();
    Steps(1);
    if (g_contacts.size() != before) beganAtStep.push_back(step);
  }
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"stone<-head", "head<-stone", "stone<-head", "head<-stone"}));
  // -3 + 0.2 * 12 = -0.6: the sphere's edge at -0.35 has reached the box's face at -0.5.
  ASSERT_EQ(beganAtStep.size(), 2u);
  EXPECT_EQ(beganAtStep[0], 12);
  EXPECT_EQ(beganAtStep[1], 30 + 12);  // 3 - 0.2 * 12 = 0.6 on the way back
}

// A zone and the head through the real step: each case moves or changes them frame by frame and
// names the frames (0-based) at which the zone hears the contact begin and end.
TEST_F(PhysicsTest, ContactsEndWhenTheOverlapOrEitherColliderGoes) {
  struct Case {
    const char* name;
    // What happens before frame `frame`'s step: moves the head, or takes one of the two away.
    std::function<void(int frame, SceneObject& zone, SceneObject& head)> before;
    std::vector<int> begins, ends;  // frames at which the zone hears them
    int headEnds;                   // how many ends the head hears
  };
  World* caseWorld = nullptr;  // each case runs in a world of its own
  auto across = [](int frame, SceneObject&, SceneObject& head) {
    head.GetTransform().SetPosition({-3.0f + 0.2f * static_cast<float>(frame), 0, 0});
  };
  const std::vector<Case> cases = {
      // In at frame 12 (see above), out once the sphere's edge has passed x = 0.5: -3 + 0.2 * 19 = 0.8.
      {"passes through", across, {12}, {19}, 1},
      {"stays inside", [](int, SceneObject&, SceneObject& head) { head.GetTransform().SetPosition({0, 0, 0}); }, {0}, {}, 0},
      {"head destroyed inside",
       [&](int frame, SceneObject& zone, SceneObject& head) {
         across(frame, zone, head);
         if (frame == 15) caseWorld->Destroy(&head);  // goes at the end of frame 15
       },
       {12}, {15}, 1},  // the head hears it too, as it goes
      {"zone disabled inside",
       [&](int frame, SceneObject& zone, SceneObject& head) {
         across(frame, zone, head);
         if (frame == 15) zone.GetComponent<BoxCollider>()->SetEnabled(false);
       },
       {12}, {15}, 1},
      {"head deactivated inside",
       [&](int frame, SceneObject& zone, SceneObject& head) {
         across(frame, zone, head);
         if (frame == 15) head.SetActive(false);
       },
       {12}, {15}, 1},
      {"zone disabled and enabled again inside",
       [&](int frame, SceneObject& zone, SceneObject& head) {
         head.GetTransform().SetPosition({0, 0, 0});
         if (frame == 5) zone.GetComponent<BoxCollider>()->SetEnabled(false);
         if (frame == 8) zone.GetComponent<BoxCollider>()->SetEnabled(true);
       },
       {0, 8}, {5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World own;
    caseWorld = &own;
    own.SetFixedFrameTime(Time::kFixedDeltaTime);
    Physics::Instance().Attach(own);
    g_contacts.clear();
    g_ends.clear();
    SceneObject* zone = own.CreateObject("zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    zone->AddComponent<ContactProbe>();
    Ref<SceneObject> head = own.CreateObject("head");
    head->SetLayer(6);
    head->GetTransform().SetPosition({-3, 0, 0});
    head->AddComponent<SphereCollider>()->radius = 0.25f;
    head->AddComponent<ContactProbe>();
    std::vector<int> begins, ends;
    for (int frame = 0; frame < 30; ++frame) {
      const size_t b = Count("zone<-head"), e = std::count(g_ends.begin(), g_ends.end(), "zone<-head");
      if (head.Get()) c.before(frame, *zone, *head);
      own.Tick(Time::kFixedDeltaTime);
      if (static_cast<size_t>(Count("zone<-head")) != b) begins.push_back(frame);
      if (static_cast<size_t>(std::count(g_ends.begin(), g_ends.end(), "zone<-head")) != e) ends.push_back(frame);
    }
    EXPECT_EQ(begins, c.begins);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(std::count(g_ends.begin(), g_ends.end(), "head<-zone"), c.headEnds);
    // Every end matches a beginning the same side heard.
    EXPECT_LE(g_ends.size(), g_contacts.size());
  }
}

TEST_F(PhysicsTest, DisablingAndEnablingWhileOverlappingBeginsAgain) {
  SceneObject* stone = BoxTrigger("stone", {0, 0, 0});
  SceneObject* head = Head({0, 0, 0});
  Steps(3);
  EXPECT_EQ(Count("stone<-head"), 1);

  auto* box = stone->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  EXPECT_FALSE(box->InSimulation());
  Steps(2);
  EXPECT_EQ(Count("stone<-head"), 1);  // nothing while it is off
  box->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(Count("stone<-head"), 2);

  head->SetActive(false);
  Steps(1);
  head->SetActive(true);
  Steps(2);
  EXPECT_EQ(Count("stone<-head"), 3);
  EXPECT_EQ(Count("head<-stone"), 3);
  // Off and on again between two steps ends the contact all the same.
  head->GetComponent<SphereCollider>()->SetEnabled(false);
  head->GetComponent<SphereCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(Count("stone<-head"), 4);
}

TEST_F(PhysicsTest, InactiveObjectsAndDisabledCollidersTakeNoPart) {
  SceneObject* hidden = BoxTrigger("hidden", {0, 0, 0});
  hidden->SetActive(false);
  SceneObject* off = BoxTrigger("off", {0, 0, 0});
  off->GetComponent<BoxCollider>()->SetEnabled(false);
  SceneObject* parent = world.CreateObject("level");
  SceneObject* child = BoxTrigger("child", {0, 0, 0});
  child->GetTransform().SetParent(&parent->GetTransform());
  parent->SetActive(false);  // inactive through its parent
  Head({0, 0, 0});
  Steps(3);
  EXPECT_TRUE(g_contacts.empty());
  EXPECT_EQ(Physics::Instance().ColliderCount(world), 1u);

  parent->SetActive(true);
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"child<-head", "head<-child"}));
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerReport) {
  SceneObject* wall = BoxTrigger("wall", {0, 0, 0});
  wall->GetComponent<BoxCollider>()->isTrigger = false;
  SceneObject* head = Head({0, 0, 0});
  Steps(3);
  EXPECT_TRUE(g_contacts.empty());  // two solid colliders

  // A trigger against a solid: the trigger's object hears first, though the wall joined earlier.
  head->GetComponent<SphereCollider>()->isTrigger = true;
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"head<-wall", "wall<-head"}));
  g_contacts.clear();

  // Trigger against trigger reports to both objects, in joining order.
  head->GetComponent<SphereCollider>()->isTrigger = false;
  Steps(1);
  head->GetComponent<SphereCollider>()->isTrigger = true;
  wall->GetComponent<BoxCollider>()->isTrigger = true;
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"wall<-head", "head<-wall"}));
}

TEST_F(PhysicsTest, EventsOfAStepArriveInJoiningOrder) {
  // Created in an order unlike their places along x; they do not touch each other.
  const glm::vec3 small(0.5f);
  BoxTrigger("c", {0.6f, 0, 0}, small);
  BoxTrigger("a", {-0.6f, 0, 0}, small);
  BoxTrigger("b", {0, 0, 0}, small);
  SceneObject* head = Head({10, 0, 0}, 0.5f);
  Steps(1);
  head->GetTransform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"c<-head", "head<-c", "a<-head", "head<-a", "b<-head", "head<-b"}));
  g_contacts.clear();
  Steps(5);
  EXPECT_TRUE(g_contacts.empty());
  EXPECT_EQ(Physics::Instance().TouchingPairCount(world), 3u);
  EXPECT_TRUE(Physics::Instance().IsTouching(*world.Find("a")->GetComponent<Collider>(),
                                             *head->GetComponent<Collider>()));
}

TEST_F(PhysicsTest, OverlappingTriggersTouchEachOther) {
  BoxTrigger("pool", {0, 0, 0}, {4, 0.2f, 4});
  SceneObject* stone = BoxTrigger("stone", {1, 0, 1});
  BoxTrigger("far", {10, 0, 0});
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"pool<-stone", "stone<-pool"}));
  // Neither moves: the contact stays without beginning again.
  Steps(5);
  EXPECT_EQ(g_contacts.size(), 2u);
  EXPECT_EQ(Physics::Instance().TouchingPairCount(world), 1u);
  stone->GetTransform().SetPosition({5, 0, 1});
  Steps(2);
  EXPECT_EQ(Physics::Instance().TouchingPairCount(world), 0u);
  stone->GetTransform().SetPosition({1, 0, 1});
  Steps(1);
  EXPECT_EQ(Count("stone<-pool"), 2);
}

TEST_F(PhysicsTest, ChangesAboveTheColliderAreSeen) {
  // A chain deeper than the levels watched one by one, and a shallow one.
  SceneObject* top = world.CreateObject("top");
  Transform* parent = &top->GetTransform();
  for (int i = 0; i < 5; ++i) parent = &world.CreateObject("level" + std::to_string(i), parent)->GetTransform();
  SceneObject* deep = BoxTrigger("deep", {0, 0, 0});
  deep->GetTransform().SetParent(parent, false);
  SceneObject* holderA = world.CreateObject("holderA");
  SceneObject* holderB = world.CreateObject("holderB");
  holderA->GetTransform().SetPosition({0, 0, 20});
  holderB->GetTransform().SetPosition({0, 0, 40});
  SceneObject* shallow = BoxTrigger("shallow", {0, 0, 0});
  shallow->GetTransform().SetParent(&holderA->GetTransform(), false);
  top->GetTransform().SetPosition({0, 0, 10});
  Head({0, 0, 0});
  Steps(2);
  EXPECT_TRUE(g_contacts.empty());

  top->GetTransform().SetPosition({0, 0, 0});  // five levels up
  Steps(1);
  EXPECT_EQ(Count("deep<-head"), 1);

  // Moved to another parent that is where the head is (local values unchanged).
  holderB->GetTransform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(Count("shallow<-head"), 0);
  shallow->GetTransform().SetParent(&holderB->GetTransform(), false);
  // The old parent goes at once; only the new one may be read.
  world.DestroyImmediate(holderA);
  Steps(1);
  EXPECT_EQ(Count("shallow<-head"), 1);
  // Under a new grandparent, whose turn and move bring the child to the head.
  SceneObject* pivot = world.CreateObject("pivot");
  holderB->GetTransform().SetParent(&pivot->GetTransform(), false);
  shallow->GetTransform().SetLocalPosition({0, 0, 3});
  Steps(1);
  EXPECT_FALSE(Physics::Instance().IsTouching(*shallow->GetComponent<Collider>(), *world.Find("head")->GetComponent<Collider>()));
  pivot->GetTransform().SetLocalEulerAngles({0, 180, 0});  // local z = 3 now points to world z = -3
  pivot->GetTransform().SetPosition({0, 0, 3});
  Steps(1);
  EXPECT_EQ(Count("shallow<-head"), 2);
}

TEST_F(PhysicsTest, LongCollidersAreFoundFromEitherSide) {
  // Small triggers along z make z the sweep axis; a long trigger starts far before the head.
  for (int i = 0; i < 20; ++i) BoxTrigger("small" + std::to_string(i), {-5, 0, 2.0f * i}, {0.5f, 0.5f, 0.5f});
  BoxTrigger("long", {5, 0, 20}, {1, 1, 40});
  SceneObject* head = Head({0, 0, 35});
  Steps(40);  // the spread is measured again and the sweep turns to z
  EXPECT_TRUE(g_contacts.empty());
  head->GetTransform().SetPosition({5, 0, 35});
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"long<-head", "head<-long"}));
  head->GetTransform().SetPosition({-5, 0, 36.2f});  // the small one at z = 36, found forwards
  Steps(1);
  EXPECT_EQ(Count("small18<-head"), 1);
}

TEST_F(PhysicsTest, HandlersMayDisableAndDestroyDuringDelivery) {
  CaptureSink log;
  SceneObject* a = BoxTrigger("a", {0, 0, 0});
  SceneObject* b = BoxTrigger("b", {0, 0, 0.2f});
  SceneObject* c = BoxTrigger("c", {0, 0, 0.4f});
  SceneObject* d = BoxTrigger("d", {0, 0, 0.6f});
  a->GetComponent<ContactProbe>()->action = [&](Collider&) { b->GetComponent<BoxCollider>()->SetEnabled(false); };
  c->GetComponent<ContactProbe>()->action = [&](Collider&) { throw std::runtime_error("cracked"); };
  // d removes the head at once; nothing after it may touch the head again.
  d->GetComponent<ContactProbe>()->action = [&](Collider& other) { world.DestroyImmediate(&other.GameObject()); };
  // Every trigger also touches the others; keep only the head's contacts in view.
  for (SceneObject* o : {a, b, c, d}) o->SetLayer(1);
  Physics::Instance().SetLayersCollide(1, 1, false);
  Head({0, 0, 0.3f}, 0.5f);
  Steps(1);
  // b left before its turn: its contact with the head ended before either side heard it begin,
  // so neither hears of it; c's failure is logged and the head still hears of c; d destroys the
  // head, which then hears no more beginnings.
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"a<-head", "head<-a", "c<-head", "head<-c", "d<-head"}));
  // The head's going ends the contacts of those that heard them begin, on both sides while the
  // head is still whole; d was told before its handler ran, the head never heard of d.
  EXPECT_EQ(g_ends, (std::vector<std::string>{"a<-head", "head<-a", "c<-head", "head<-c", "d<-head"}));
  EXPECT_EQ(log.Count(LogLevel::Error, "failure in contact hook: cracked"), 1);
  EXPECT_EQ(world.Find("head"), nullptr);
  Steps(2);
  EXPECT_EQ(g_contacts.size(), 5u);
  EXPECT_EQ(g_ends.size(), 5u);
  EXPECT_EQ(Physics::Instance().TouchingPairCount(world), 0u);
}

TEST_F(PhysicsTest, ObjectsCreatedAndDestroyedByHandlersJoinAndLeaveCleanly) {
  SceneObject* goal = BoxTrigger("goal", {0, 0, 0});
  goal->GetComponent<ContactProbe>()->action = [&](Collider&) {
    world.Destroy(goal);                      // gone at the end of the frame
    BoxTrigger("bonus", {0, 0, 0});          // joins now, reports from the next step
  };
  Head({0, 0, 0});
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"goal<-head", "head<-goal"}));
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"goal<-head", "head<-goal", "bonus<-head", "head<-bonus"}));
  EXPECT_EQ(Physics::Instance().ColliderCount(world), 2u);
}

TEST_F(PhysicsTest, ShapesFollowParentsAndFieldChanges) {
  SceneObject* level = world.CreateObject("level");
  SceneObject* trap = BoxTrigger("trap", {0, 0, 0});
  trap->GetTransform().SetParent(&level->GetTransform(), false);
  trap->GetTransform().SetLocalPosition({0, 0, 5});
  SceneObject* head = Head({0, 0, 0});
  Steps(2);
  EXPECT_TRUE(g_contacts.empty());
  level->GetTransform().SetPosition({0, 0, -5});  // only the parent moves
  Steps(1);
  EXPECT_EQ(Count("trap<-head"), 1);

  level->GetTransform().SetPosition({0, 0, 0});
  Steps(1);
  head->GetComponent<SphereCollider>()->radius = 5;  // grows into the trap
  Steps(1);
  EXPECT_EQ(Count("trap<-head"), 2);
  head->GetComponent<SphereCollider>()->radius = 0.25f;
  Steps(1);
  trap->GetComponent<BoxCollider>()->size = {1, 1, 10};
  Steps(1);
  EXPECT_EQ(Count("trap<-head"), 3);
  trap->GetComponent<BoxCollider>()->size = {1, 1, 1};
  Steps(1);
  trap->GetComponent<BoxCollider>()->center = {0, 0, -5};
  Steps(1);
  EXPECT_EQ(Count("trap<-head"), 4);
}

TEST_F(PhysicsTest, LayerRulesFilterPairs) {
  BoxTrigger("stone", {0, 0, 0})->SetLayer(3);
  Physics::Instance().SetLayersCollide(6, 3, false);
  EXPECT_FALSE(Physics::Instance().LayersCollide(3, 6));
  SceneObject* head = Head({0, 0, 0});
  Steps(2);
  EXPECT_TRUE(g_contacts.empty());
  // Nothing moved, only the head's layer: the pair must be tested afresh.
  head->SetLayer(4);
  Steps(1);
  EXPECT_EQ(Count("head<-stone"), 1);
  head->SetLayer(6);
  Steps(1);
  EXPECT_EQ(Physics::Instance().TouchingPairCount(world), 0u);
  Physics::Instance().SetLayersCollide(3, 6, true);
  Steps(1);
  EXPECT_EQ(Count("head<-stone"), 2);
}

TEST_F(PhysicsTest, CollidersOnOneObjectDoNotPair) {
  SceneObject* o = BoxTrigger("double", {0, 0, 0});
  o->AddComponent<SphereCollider>()->isTrigger = true;
  Steps(2);
  EXPECT_TRUE(g_contacts.empty());
}

TEST_F(PhysicsTest, MeshCollidersUsePointsOrTheMeshProvider) {
  // A tetrahedron from scene data; its points arrive after the component (as a loader sets them).
  SceneObject* ramp = world.CreateObject("ramp");
  ramp->AddComponent<ContactProbe>();
  auto* mc = ramp->AddComponent<MeshCollider>();
  mc->isTrigger = true;
  mc->points = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
  ramp->GetTransform().SetPosition({10, 0, 0});
  SceneObject* head = Head({10.4f, 0.4f, 0.4f}, 0.1f);
  Steps(1);
  EXPECT_EQ(Count("ramp<-head"), 1);
  ExpectNear(mc->ClosestPoint({9, 0.5f, 0.5f}), {10, 0.5f, 0.5f});
  // The slanted face x + y + z = 2 (local) is what the head meets beyond it.
  head->GetTransform().SetPosition({10.8f, 0.8f, 0.8f});
  Steps(1);
  head->GetTransform().SetPosition({10.6f, 0.6f, 0.6f});
  Steps(1);
  EXPECT_EQ(Count("ramp<-head"), 2);

  // Without points, the render layer's mesh provides them.
  int asked = 0;
  MeshCollider::meshPoints = [&](const SceneObject& obj, std::vector<glm::vec3>& out) {
    ++asked;
    if (obj.Name() != "crystal") return false;
    out = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
    return true;
  };
  SceneObject* crystal = world.CreateObject("crystal");
  crystal->GetTransform().SetPosition({0, 0, 20});
  crystal->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
  crystal->AddComponent<MeshCollider>()->isTrigger = true;
  crystal->AddComponent<ContactProbe>();
  head->GetTransform().SetPosition({0, 0.55f, 20});
  Steps(1);
  EXPECT_EQ(Count("crystal<-head"), 1);
  EXPECT_EQ(asked, 1);
  const geom::Aabb bounds = crystal->GetComponent<Collider>()->Bounds();
  EXPECT_EQ(bounds.min, glm::vec3(-0.5f, -0.5f, 19.5f));
  EXPECT_EQ(bounds.max, glm::vec3(0.5f, 0.5f, 20.5f));

  // An object without a mesh gets an empty collider: it touches nothing.
  SceneObject* bare = world.CreateObject("bare");
  bare->AddComponent<MeshCollider>()->isTrigger = true;
  head->GetTransform().SetPosition({0, 0, 0});
  Steps(2);
  EXPECT_EQ(Count("head<-bare"), 0);
  EXPECT_EQ(bare->GetComponent<MeshCollider>()->ClosestPoint({3, 3, 3}), glm::vec3(0, 0, 0));
}

TEST_F(PhysicsTest, ClosestPointUsesPositionRotationAndLossyScale) {
  SceneObject* parent = world.CreateObject("parent");
  parent->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* o = world.CreateObject("box", &parent->GetTransform());
  o->GetTransform().SetLocalPosition({1, 0, 0});   // world x = 2
  o->GetTransform().SetLocalEulerAngles({0, 90, 0});
  o->GetTransform().SetLocalScale({1, 0.5f, 2});   // lossy (2, 1, 4)
  auto* box = o->AddComponent<BoxCollider>();
  box->size = {1, 1, 1};
  box->center = {0, 0, 0.25f};  // local z turns to world +x; times the lossy z scale of 4: +1
  // World box: centre (3, 0, 0); local x (half 1) along world -z, local z (half 2) along world x.
  EXPECT_EQ(box->ClosestPoint({3.5f, 0.2f, 0.5f}), glm::vec3(3.5f, 0.2f, 0.5f));  // inside
  ExpectNear(Physics::ClosestPoint(*box, {10, 3, -4}), {5, 0.5f, -1});

  auto* sphere = o->AddComponent<SphereCollider>();
  sphere->radius = 1;  // scaled by the largest axis: 4
  ExpectNear(sphere->ClosestPoint({2, 10, 0}), {2, 4, 0});
  EXPECT_TRUE(Physics::Overlap(*box, *sphere));
}

TEST_F(PhysicsTest, CollidersAreRegisteredForSceneDataAndCloning) {
  auto& reg = reflect::TypeRegistry::Instance();
  const reflect::TypeInfo* base = reg.FindByName("Collider");
  ASSERT_NE(base, nullptr);
  EXPECT_FALSE(static_cast<bool>(base->create));  // abstract
  ASSERT_NE(base->FindField("isTrigger"), nullptr);
  const reflect::TypeInfo* mesh = reg.FindByName("MeshCollider");
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->IsA(*base));
  ASSERT_NE(mesh->FindField("points"), nullptr);
  EXPECT_EQ(mesh->FindField("points")->kind, reflect::FieldKind::FloatList);
  ASSERT_NE(mesh->FindField("convex"), nullptr);
  for (const char* name : {"SphereCollider", "BoxCollider"}) {
    const reflect::TypeInfo* t = reg.FindByName(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_TRUE(static_cast<bool>(t->create)) << name;
    EXPECT_NE(t->FindField("center"), nullptr) << name;
  }
  EXPECT_NE(reg.FindByName("SphereCollider")->FindField("radius"), nullptr);
  EXPECT_NE(reg.FindByName("BoxCollider")->FindField("size"), nullptr);

  // A prefab's trigger is cloned with its fields and takes part at once.
  SceneObject* prefab = world.CreateTemplate("Stone");
  auto* ps = prefab->AddComponent<SphereCollider>();
  ps->radius = 2;
  ps->isTrigger = true;
  prefab->AddComponent<ContactProbe>();
  Head({0, 0, 0});
  Steps(1);
  EXPECT_TRUE(g_contacts.empty());  // templates never run
  SceneObject* stone = world.Instantiate(*prefab);
  stone->GetTransform().SetPosition({2.1f, 0, 0});
  auto* cs = stone->GetComponent<SphereCollider>();
  EXPECT_EQ(cs->radius, 2);
  EXPECT_TRUE(cs->isTrigger);
  Steps(1);
  EXPECT_EQ(g_contacts, (std::vector<std::string>{"Stone<-head", "head<-Stone"}));
}
