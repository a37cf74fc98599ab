// The overview scene's explosion sequence, and a failed level's retry on the same scene.
#include <gtest/gtest.h>

#include "game/camera/CameraExtend.h"
#include "game/obstacles/CrackControl.h"
#include "game/obstacles/StoneObject.h"
#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {

int Count(engine::Haptics::Event::Kind kind) {
  int n = 0;
  for (const auto& e : engine::Haptics::Instance().Events()) n += e.kind == kind;
  return n;
}

}  // namespace

TEST(GlobalScene, ExplosionPlaysTheTimelineAndItsEndShowsTheCompletePanel) {
  GameWorld g;
  CompletePanel* complete = UIManager::Instance().Get<CompletePanel>();
  ASSERT_NE(complete, nullptr);
  ASSERT_FALSE(complete->gameObject()->ActiveSelf());
  engine::Haptics::Instance().ClearEvents();

  g.overview->PlayExplode();
  EXPECT_TRUE(g.director->IsPlaying());
  EXPECT_EQ(Count(engine::Haptics::Event::Kind::ContinuousStart), 1);
  EXPECT_TRUE(engine::Haptics::Instance().IsContinuousActive());
  // The timeline's end signal runs EndExplode: the complete panel shows, the buzz stops.
  g.TickUntil([&] { return !g.director->IsPlaying(); }, 200);
  EXPECT_TRUE(complete->gameObject()->ActiveSelf());
  EXPECT_EQ(complete->award, 50);
  EXPECT_FALSE(engine::Haptics::Instance().IsContinuousActive());
  EXPECT_EQ(Count(engine::Haptics::Event::Kind::ContinuousStop), 1);
  g.ExpectNoFailures();
}

TEST(GlobalScene, WithVibrationOffTheExplosionDoesNotBuzz) {
  GameWorld g;
  UIManager::Instance().Get<SettingPanel>()->vibrator = false;
  engine::Haptics::Instance().ClearEvents();
  g.overview->PlayExplode();
  EXPECT_TRUE(g.director->IsPlaying());
  EXPECT_EQ(Count(engine::Haptics::Event::Kind::ContinuousStart), 0);
  // Its end, with no buzz running, only shows the panel.
  g.overview->EndExplode();
  EXPECT_TRUE(UIManager::Instance().Get<CompletePanel>()->gameObject()->ActiveSelf());
  EXPECT_FALSE(engine::Haptics::Instance().IsContinuousActive());
}

TEST(GlobalScene, ResetShowsTheOriginAndHidesTheExplosionAndItsParticles) {
  GameWorld g;
  g.overview->origin->SetActive(false);
  g.overview->explode->SetActive(true);
  engine::SceneObject* burst = &g.overview->particles.at(0)->GameObject();
  burst->SetActive(true);
  g.overview->Reset();
  EXPECT_TRUE(g.overview->origin->ActiveSelf());
  EXPECT_FALSE(g.overview->explode->ActiveSelf());
  EXPECT_FALSE(burst->ActiveSelf());
  // Without particles only the two objects swap.
  g.overview->particles.clear();
  g.overview->origin->SetActive(false);
  g.overview->explode->SetActive(true);
  g.overview->Reset();
  EXPECT_TRUE(g.overview->origin->ActiveSelf());
  EXPECT_FALSE(g.overview->explode->ActiveSelf());
}

TEST(Scene, RetryAfterAFailBringsTheSameLevelBackWithItsStones) {
  Options o;
  o.obstacles = {Stone("Stone", {-1, 0, 0}, 3)};
  GameWorld g(o);
  Scene* scene = g.CurrentScene();
  engine::SceneObject* stoneObj = g.Find("Stone");
  ASSERT_NE(stoneObj, nullptr);
  auto* stone = stoneObj->GetComponent<StoneObject>();
  // Play: the head runs into the stone, then the power runs out.
  GameWorld::Press({50, 50});
  g.Tick();
  GameWorld::Release({50, 50});
  ASSERT_GT(g.TickUntil([&] { return g.log.Count("Stone碰撞到岩浆") == 1; }, 400), 0);
  CrackControl* crack = stone->crackControl();
  engine::SceneObject* fire = stone->planeFX();
  ASSERT_NE(crack, nullptr);
  ASSERT_NE(fire, nullptr);
  // The power runs out once the head is past the stone (so the stone, brought back, is free).
  ASSERT_GT(g.TickUntil([&] { return g.head->GetTransform().Position().x < -2.5f; }, 400), 0);
  g.behaviour->curPower = -1.0f;
  g.Tick();
  ASSERT_EQ(g.State(), GameState::Fail);
  ASSERT_FALSE(stoneObj->ActiveSelf());

  // The fail panel's retry: the camera flies back, the obstacles come back.
  CameraExtend::MainCamera()->Object().GetComponent<CameraFollow>()->MoveToGlobal();
  scene->ReActiveCollider();
  EXPECT_TRUE(stoneObj->ActiveSelf());
  EXPECT_EQ(stone->crackControl(), nullptr);
  EXPECT_EQ(stone->planeFX(), nullptr);
  EXPECT_FALSE(crack->GameObject().ActiveSelf());
  EXPECT_FALSE(fire->ActiveSelf());
  g.TickUntil([&] { return g.State() == GameState::Ready; }, 200);
  ASSERT_EQ(g.State(), GameState::Ready);
  EXPECT_EQ(g.CurrentScene(), scene);
  EXPECT_EQ(LevelManager::Instance().Level(), 0);

  // The same level again: the stone gives its power once more, with a crack from the pool.
  GameWorld::Press({50, 50});
  g.Tick();
  GameWorld::Release({50, 50});
  ASSERT_GT(g.TickUntil([&] { return g.log.Count("Stone碰撞到岩浆") == 2; }, 400), 0);
  EXPECT_EQ(stone->crackControl(), crack);
  EXPECT_EQ(stone->planeFX(), fire);
  // 10 at the press, one interval step at the first update (the 1.5 s flight counts from the
  // reset), then the stone's 3.
  EXPECT_EQ(g.behaviour->curPower, 10.0f - 1.0f + 3.0f);
  g.ExpectNoFailures();
}
