// The obstacles' reactions to the lava: stones and lava objects (power, effects, shrink, crack
// and fire), traps, state triggers, and what the level scene does with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/components/MeshRenderer.h"
#include "game/obstacles/Crack.h"
#include "game/obstacles/CrackControl.h"
#include "game/obstacles/LavaObject.h"
#include "game/obstacles/ObstacleTypes.h"
#include "game/obstacles/StoneObject.h"
#include "game/obstacles/SwtichState.h"
#include "game/obstacles/TrapObject.h"
#include "game/lava/FailReason.h"
#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {

Options Level(std::vector<std::string> obstacles) {
  Options o;
  o.withCamera = false;
  o.obstacles = std::move(obstacles);
  return o;
}

// The lava touches `obj` as the physics system reports it.
void Touch(GameWorld& g, engine::SceneObject& obj) { engine::World::DispatchContact(obj, *g.headCollider); }

int HapticTicks() {
  int n = 0;
  for (const auto& e : engine::Haptics::Instance().Events())
    if (e.kind == engine::Haptics::Event::Kind::Pattern && e.pattern == engine::HapticPattern::LightImpact) ++n;
  return n;
}

}  // namespace

// The level tool reads obstacles by their type as well; a type the game declares and the tool
// does not know would go unseen in its checks (and the other way round).
TEST(ObstacleTypes, TheLevelToolKnowsEveryDeclaredTypeByTheSameNames) {
  std::map<std::string, std::string> declared;
  for (const obstacles::ObstacleType* t : obstacles::Types()) declared[t->levelName] = t->toolName;
  EXPECT_GE(declared.size(), 4u);

  const std::string command = std::string(EMBER_PYTHON) + " " + EMBER_SOURCE_DIR + "/tools/levelgen.py --obstacle-types";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr) << command;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  ASSERT_EQ(pclose(pipe), 0) << command << "\n" << out;
  std::map<std::string, std::string> tool;
  const nlohmann::json listed = nlohmann::json::parse(out);
  for (const auto& entry : listed.items()) tool[entry.key()] = entry.value().get<std::string>();
  EXPECT_EQ(tool, declared) << "tools/levelgen.py OBSTACLE_TYPES and the types declared in game/obstacles differ";
}

TEST(StoneObject, ATouchGivesPowerOnceOpensACrackBelowTheContactAndLightsAFire) {
  GameWorld g(Level({Stone("Stone", {-3, 0, 0}, 5)}));
  g.lava->Initialize();
  engine::SceneObject* stoneObj = g.Find("Stone");
  ASSERT_NE(stoneObj, nullptr);
  auto* stone = stoneObj->GetComponent<StoneObject>();
  ASSERT_EQ(g.CurrentScene()->Colliders().size(), 1u);
  const float before = g.behaviour->curPower;

  // The head runs into the stone; the physics system reports the contact in a fixed step.
  const glm::vec3 contact{-3.0f, 0.1f, 0.2f};
  g.PlaceHead(contact);
  ASSERT_GT(g.TickUntil([&] { return g.log.Contains("碰撞到岩浆"); }, 10), 0);

  EXPECT_EQ(g.log.Count("Stone碰撞到岩浆"), 1);
  EXPECT_EQ(g.log.Count("补充能量5"), 1);
  EXPECT_EQ(g.behaviour->curPower, before + 5.0f);
  EXPECT_EQ(HapticTicks(), 1);
  EXPECT_TRUE(g.fx->smoke->IsPlaying());
  EXPECT_FALSE(g.fx->fire->IsPlaying());
  EXPECT_FALSE(stone->meshCollider()->Enabled());
  EXPECT_EQ(stone->meshRenderer()->GetMaterial(), stone->tarMat.Get());
  ExpectVec(stone->colliderPos(), contact);

  // The crack: 0.15 below the contact point, along the head's heading, opening.
  CrackControl* crack = stone->crackControl();
  ASSERT_NE(crack, nullptr);
  ExpectVec(crack->GetTransform().Position(), contact - glm::vec3(0, 0.15f, 0));
  ExpectVec(crack->GetTransform().Forward(), {-1, 0, 0});
  EXPECT_EQ(crack->cracks.size(), 3u);
  // The fire: exactly at the contact point, burning.
  engine::SceneObject* fire = stone->planeFX();
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->Name(), "FireSmallYellow");
  ExpectVec(fire->GetTransform().Position(), contact);
  EXPECT_TRUE(fire->GetComponent<engine::ParticleSystem>()->IsPlaying());

  // While the head stays inside, and after the shrink, the stone gives nothing more.
  g.Tick(40);
  EXPECT_EQ(g.log.Count("补充能量"), 1);
  EXPECT_EQ(g.behaviour->curPower, before + 5.0f);
  EXPECT_FALSE(stoneObj->ActiveSelf());
  // Spent: reset for the next run and back under the level scene.
  EXPECT_EQ(stoneObj->GetTransform().Parent(), &g.CurrentScene()->GetTransform());
  ExpectVec(stoneObj->GetTransform().Position(), stone->position());
  ExpectVec(stoneObj->GetTransform().LocalScale(), {1, 1, 1});
  EXPECT_TRUE(stone->meshCollider()->Enabled());
  EXPECT_EQ(stone->meshRenderer()->GetMaterial(), stone->oriMat.Get());
  // The pivot it shrank around is parked beside it again: inactive, holding nothing.
  engine::SceneObject* pivot = stone->virParent();
  ASSERT_NE(pivot, nullptr);
  EXPECT_FALSE(pivot->ActiveSelf());
  EXPECT_EQ(pivot->GetTransform().Parent(), &g.CurrentScene()->GetTransform());
  EXPECT_EQ(pivot->GetTransform().ChildCount(), 0);
  g.PlaceHead({10, 0, 10});
  g.Tick(3);
  g.PlaceHead(contact);
  g.Tick(3);
  EXPECT_EQ(g.log.Count("碰撞到岩浆"), 1);
  // Crack and fire stay in the level until the scene takes them back.
  EXPECT_TRUE(crack->GameObject().ActiveSelf());
  EXPECT_TRUE(fire->ActiveSelf());
  g.ExpectNoFailures();
}

// The level's start readies what touching each of its obstacles takes (crack segments, side
// cracks, fire, notice, the shrink's pivot), so touches in play make no objects, and a second
// run's touches use the same ones again.
TEST(StoneObject, TouchesInPlayTakeTheirEffectsFromWhatTheLevelsStartMade) {
  GameWorld g(Level({Stone("StoneA", {-3, 0, 0}, 5), Stone("StoneB", {-6, 0, 2}, 5)}));
  g.lava->Initialize();
  g.Tick();
  const size_t objects = g.world.ObjectCount();
  engine::Random::Seed(5);
  auto* a = g.Find("StoneA")->GetComponent<StoneObject>();
  auto* b = g.Find("StoneB")->GetComponent<StoneObject>();
  engine::SceneObject* pivotA = a->virParent();
  ASSERT_NE(pivotA, nullptr);
  for (const char* name : {"StoneA", "StoneB"}) {
    Touch(g, *g.Find(name));
    EXPECT_EQ(g.world.ObjectCount(), objects) << "touching " << name;  // mid-shrink
    g.Tick(200);  // the crack lays, opens every shape and branches its side cracks
  }
  ASSERT_NE(a->crackControl(), nullptr);
  ASSERT_NE(b->crackControl(), nullptr);
  EXPECT_EQ(a->crackControl()->cracks.size(), 3u);
  EXPECT_GT(a->crackControl()->crackControls.size() + b->crackControl()->crackControls.size(), 0u);
  EXPECT_NE(a->planeFX(), nullptr);
  EXPECT_EQ(g.world.ObjectCount(), objects);
  // The next run of the level: the stone comes back and shrinks around the same pivot.
  g.CurrentScene()->ReActiveCollider();
  g.Tick();
  Touch(g, *g.Find("StoneA"));
  EXPECT_EQ(a->virParent(), pivotA);
  EXPECT_EQ(a->GameObject().GetTransform().Parent(), &pivotA->GetTransform());
  g.Tick(40);
  EXPECT_EQ(g.world.ObjectCount(), objects);
  g.ExpectNoFailures();
}

TEST(StoneObject, ShrinksTowardsTheContactPointOverHalfASecond) {
  GameWorld g(Level({Stone("Stone", {-3, 0, 0}, 2)}));
  g.lava->Initialize();
  engine::SceneObject* stoneObj = g.Find("Stone");
  auto* stone = stoneObj->GetComponent<StoneObject>();
  g.PlaceHead({-2.6f, 0, 0});
  Touch(g, *stoneObj);
  ASSERT_NE(stone->virParent(), nullptr);
  ExpectVec(stone->virParent()->GetTransform().Position(), {-2.6f, 0, 0});
  ExpectVec(stoneObj->GetTransform().Position(), {-3, 0, 0});
  g.Tick(16);  // a quarter second: half way
  EXPECT_NEAR(stoneObj->GetTransform().LossyScale().x, 0.5f, 0.35f);
  EXPECT_LT(stoneObj->GetTransform().LossyScale().x, 1.0f);
  const glm::vec3 mid = stoneObj->GetTransform().Position();
  EXPECT_GT(mid.x, -3.0f);  // drawn towards the contact point
  EXPECT_TRUE(stoneObj->ActiveSelf());
  g.Tick(17);
  EXPECT_FALSE(stoneObj->ActiveSelf());
  g.ExpectNoFailures();
}

TEST(StoneObject, IgnoresTouchesFromOtherLayers) {
  GameWorld g(Level({Stone("Stone", {-3, 0, 0}, 5)}));
  g.lava->Initialize();
  g.head->GameObject().SetLayer(0);
  Touch(g, *g.Find("Stone"));
  EXPECT_EQ(g.log.Count("碰撞到岩浆"), 0);
  EXPECT_EQ(HapticTicks(), 0);
  EXPECT_EQ(g.behaviour->curPower, 10.0f);
}

TEST(LavaObject, PlaysFireForAGiftAndSmokeForALoss) {
  struct Case {
    float power;
    bool fire, smoke;
  };
  for (const Case c : {Case{4, true, false}, Case{0, true, false}, Case{-3, false, true}}) {
    SCOPED_TRACE(c.power);
    GameWorld g(Level({Obstacle("Pool", {-3, 0, 0},
                                R"({"type": "LavaObject", "power": )" + std::to_string(c.power) + "}")}));
    g.lava->Initialize();
    engine::SceneObject* obj = g.Find("Pool");
    auto* lavaObj = obj->GetComponent<LavaObject>();
    Touch(g, *obj);
    EXPECT_EQ(g.fx->fire->IsPlaying(), c.fire);
    EXPECT_EQ(g.fx->smoke->IsPlaying(), c.smoke);
    EXPECT_EQ(g.behaviour->curPower, 10.0f + c.power);
    EXPECT_EQ(g.log.Count("Pool碰撞到岩浆"), 1);
    EXPECT_EQ(g.log.Count("补充能量" + Extend::ToText(c.power)), 1);
    EXPECT_FALSE(lavaObj->meshCollider()->Enabled());
    EXPECT_NE(lavaObj->crackControl(), nullptr);
    EXPECT_NE(lavaObj->planeFX(), nullptr);
    g.Tick(33);
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_TRUE(lavaObj->meshCollider()->Enabled());
    g.ExpectNoFailures();
  }
}

TEST(StoneObject, LogsItsPowerAsAPlainDecimal) {
  struct Case {
    float power;
    const char* logged;
  };
  for (const Case c : {Case{100000, "补充能量100000"}, Case{0.0001f, "补充能量0.0001"}, Case{2.5f, "补充能量2.5"},
                       Case{-6, "补充能量-6"}, Case{12345678, "补充能量12345678"}, Case{1e-7f, "补充能量0.0000001"}}) {
    SCOPED_TRACE(c.logged);
    GameWorld g(Level({Stone("Stone", {-3, 0, 0}, c.power)}));
    g.lava->Initialize();
    Touch(g, *g.Find("Stone"));
    EXPECT_EQ(g.log.Count(c.logged), 1);
    g.ExpectNoFailures();
  }
}

TEST(TrapObject, ThreeTouchesApplySixIntervalsAndSetTheHeadBackEachTime) {
  GameWorld g(Level({Obstacle("Trap", {-3, 0, 0}, R"({"type": "TrapObject"})")}));
  g.lava->Initialize();
  engine::SceneObject* trapObj = g.Find("Trap");
  auto* trap = trapObj->GetComponent<TrapObject>();
  EXPECT_EQ(trap->lava(), g.lava);
  g.head->dir = {-1, 0, 0.5f};  // an unnormalised heading is used as it is
  glm::vec3 at{-2.7f, 0, 0};
  for (int touch = 1; touch <= 3; ++touch) {
    g.PlaceHead(at);
    Touch(g, *trapObj);
    EXPECT_EQ(g.behaviour->curPower, 10.0f - 2.0f * touch);
    // The contact point is the head's own origin (inside its collider); the head goes back a
    // tenth of its heading from there.
    ExpectVec(g.head->GetTransform().Position(), at - 0.1f * glm::vec3(-1, 0, 0.5f));
    at = g.head->GetTransform().Position();
  }
  EXPECT_EQ(g.behaviour->curPower, 10.0f + 6.0f * g.behaviour->downValue);
  EXPECT_TRUE(trapObj->ActiveSelf());
  EXPECT_TRUE(trap->meshCollider()->Enabled());
  EXPECT_EQ(trap->crackControl(), nullptr);
  EXPECT_EQ(trap->planeFX(), nullptr);
  EXPECT_EQ(g.PoolParent("CrackControl"), nullptr);
  EXPECT_EQ(g.PoolParent("FireSmallYellow"), nullptr);
  EXPECT_EQ(HapticTicks(), 3);
  EXPECT_EQ(g.log.Count("Trap碰撞到岩浆"), 3);
}

TEST(SwtichState, SwitchesToItsTargetOnEveryTouchEvenWhenAlreadyThere) {
  GameWorld g(Level({Obstacle("Goal", {-3, 0, 0}, R"({"type": "SwtichState", "target": "Complete"})")}));
  g.lava->Initialize();
  g.gm->Switch(GameState::Playing);
  engine::SceneObject* goal = g.Find("Goal");
  auto* sw = goal->GetComponent<SwtichState>();
  EXPECT_EQ(sw->target, GameState::Complete);
  Touch(g, *goal);
  EXPECT_EQ(g.State(), GameState::Complete);
  EXPECT_EQ(g.gm->lastState(), GameState::Playing);
  EXPECT_EQ(g.log.Count("游戏Complete"), 1);
  Touch(g, *goal);
  EXPECT_EQ(g.gm->lastState(), GameState::Complete);
  EXPECT_EQ(g.log.Count("游戏Complete"), 2);
  EXPECT_TRUE(sw->meshCollider()->Enabled());
  EXPECT_EQ(sw->crackControl(), nullptr);
  EXPECT_EQ(sw->planeFX(), nullptr);
}

TEST(Scene, GivingTheLevelBackReturnsEveryCrackSegmentAndFireToItsPool) {
  GameWorld g(Level({Stone("StoneA", {-3, 0, 0}, 1), Stone("StoneB", {-6, 0, 2}, 1)}));
  g.lava->Initialize();
  Scene* level0 = g.CurrentScene();
  const char* const pools[] = {"CrackControl", "CrackSegment", "FireSmallYellow"};

  // One round: both stones touched, their cracks part-way open (with side cracks), then the level
  // is given back at a level change.
  auto round = [&](std::uint64_t seed) {
    engine::Random::Seed(seed);
    Touch(g, *g.Find("StoneA"));
    g.Tick(20);
    Touch(g, *g.Find("StoneB"));
    g.Tick(20);
  };
  auto inUse = [&](const char* name) {
    int n = 0;
    std::vector<engine::SceneObject*> all;
    for (const auto& r : g.world.Roots()) all.push_back(r);
    std::vector<CrackControl*> controls;
    std::vector<Crack*> segments;
    std::vector<engine::ParticleSystem*> fires;
    g.world.FindComponents(controls);
    g.world.FindComponents(segments);
    g.world.FindComponents(fires);
    if (std::string(name) == "CrackControl") n = static_cast<int>(controls.size());
    if (std::string(name) == "CrackSegment") n = static_cast<int>(segments.size());
    if (std::string(name) == "FireSmallYellow")
      for (auto* f : fires) n += f->GameObject().Name() == "FireSmallYellow";
    return n;
  };

  round(77);
  EXPECT_GE(inUse("CrackControl"), 2);
  EXPECT_GE(inUse("CrackSegment"), 6);
  EXPECT_EQ(inUse("FireSmallYellow"), 2);
  LevelManager::Instance().NextLevel();  // Level0 goes back to its pool
  g.Tick();
  int parked[3];
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(inUse(pools[p]), 0) << pools[p];
    parked[p] = g.Parked(pools[p]);
    EXPECT_GT(parked[p], 0) << pools[p];
  }

  // The same level comes back (levels 1, 2, then 3 = template 0) and the same round is played
  // again: everything is taken from the pools and given back, nothing new is made.
  LevelManager::Instance().NextLevel();
  LevelManager::Instance().NextLevel();
  g.Tick();
  ASSERT_EQ(g.CurrentScene(), level0);
  EXPECT_TRUE(g.Find("StoneA")->ActiveSelf());
  g.lava->Initialize();
  round(77);
  LevelManager::Instance().NextLevel();
  g.Tick();
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(inUse(pools[p]), 0) << pools[p];
    EXPECT_EQ(g.Parked(pools[p]), parked[p]) << pools[p];
  }
  g.ExpectNoFailures();
}

TEST(Scene, WakeBringsObstaclesBackAndRecycleLeavesThemAsTheyAre) {
  GameWorld g(Level({Stone("Stone", {-3, 0, 0}, 1), Obstacle("Trap", {-8, 0, 0}, R"({"type": "TrapObject"})")}));
  g.lava->Initialize();
  Scene* scene = g.CurrentScene();
  ASSERT_EQ(scene->Colliders().size(), 2u);
  engine::SceneObject* stoneObj = g.Find("Stone");
  Touch(g, *stoneObj);
  g.Tick(40);
  ASSERT_FALSE(stoneObj->ActiveSelf());
  auto* stone = stoneObj->GetComponent<StoneObject>();
  engine::SceneObject* crackObj = &stone->crackControl()->GameObject();

  scene->Recycle();
  EXPECT_FALSE(stoneObj->ActiveSelf());  // left as it was
  EXPECT_EQ(stone->crackControl(), nullptr);
  EXPECT_EQ(stone->planeFX(), nullptr);
  EXPECT_FALSE(crackObj->ActiveSelf());

  scene->Wake();
  EXPECT_TRUE(stoneObj->ActiveSelf());
  EXPECT_TRUE(g.Find("Trap")->ActiveSelf());
  // Registering again adds nothing.
  scene->RegistCollider(stone);
  EXPECT_EQ(scene->Colliders().size(), 2u);
  g.ExpectNoFailures();
}

// The fail panel's reason comes from the hit that took the last of the power; a later gain
// forgets it, and a run that simply drains out ran out of power.
TEST(ObstacleHits, TheHitThatTakesTheLastPowerIsTheReasonOfTheEnd) {
  GameWorld g(Level({Obstacle("Trap", {-3, 0, 0}, R"({"type": "TrapObject"})"), Stone("Stone", {-6, 0, 0}, 5),
                     Obstacle("Cold", {-9, 0, 0}, R"({"type": "LavaObject", "power": -6})")}));
  g.lava->Initialize();
  engine::SceneObject* trap = g.Find("Trap");
  g.behaviour->curPower = 1.0f;
  Touch(g, *trap);  // -2: the spikes finish it
  EXPECT_EQ(fail_reason::TakeCurrent(), FailCause::Spikes);
  EXPECT_EQ(fail_reason::TakeCurrent(), FailCause::OutOfPower) << "read once";

  g.behaviour->curPower = 1.0f;
  Touch(g, *trap);
  g.behaviour->curPower = -1.0f;
  Touch(g, *g.Find("Stone"));  // +5 brings it back: the spikes are no longer the cause
  g.behaviour->curPower = 0.0f;
  EXPECT_EQ(fail_reason::TakeCurrent(), FailCause::OutOfPower);

  g.behaviour->curPower = 4.0f;
  Touch(g, *g.Find("Cold"));
  EXPECT_EQ(fail_reason::TakeCurrent(), FailCause::ColdPool);
  g.ExpectNoFailures();
}

// A fail trigger out over the sea reads as leaving the ground; one standing on the ground only
// stops the run.
TEST(ObstacleHits, AFailTriggerBeyondTheGroundIsTheEdgeOfTheGround) {
  GameWorld g(Level({R"({"name": "Ground", "position": [-5, 0, 0], "rotation": [0, -90, 0], "components": [
                          {"type": "MeshRenderer", "mesh": "ground:w=4,l=12,seed=1", "material": "asset:Materials/TestStone"}]})",
                     Obstacle("Sea", {-8, 0, 5}, R"({"type": "SwtichState", "target": "Fail"})"),
                     Obstacle("Stop", {-8, 0, 0}, R"({"type": "SwtichState", "target": "Fail"})")}));
  g.lava->Initialize();
  Touch(g, *g.Find("Sea"));
  ASSERT_EQ(g.State(), GameState::Fail);
  EXPECT_EQ(g.UiText("Fail/Reason"), "off the ground");
  Touch(g, *g.Find("Stop"));
  EXPECT_EQ(g.UiText("Fail/Reason"), "the flow was stopped");
  g.ExpectNoFailures();
}
