// The world-space label: its text, its pop-in and fade-out notice and the states that hide it.
#include <gtest/gtest.h>

#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {
Options Plain() {
  Options o;
  o.withCamera = false;
  return o;
}
}  // namespace

TEST(TipUI, SetTextChangesOnlyTheText) {
  GameWorld g(Plain());
  engine::WorldText& text = *g.tip->text();
  text.color = {0.2f, 0.4f, 0.6f, 0.5f};
  g.tip->GetTransform().SetLocalScale(glm::vec3(2.0f));
  g.tip->SetText("-990m");
  EXPECT_EQ(text.Text(), "-990m");
  EXPECT_EQ(text.color, glm::vec4(0.2f, 0.4f, 0.6f, 0.5f));
  ExpectVec(g.tip->GetTransform().LocalScale(), glm::vec3(2.0f));
  EXPECT_TRUE(g.tip->GameObject().ActiveSelf());
}

TEST(TipUI, HidesOnFailAndCompleteAndTheNextRunShowsItAgain) {
  for (GameState end : {GameState::Fail, GameState::Complete}) {
    GameWorld g(Plain());
    g.lava->Initialize();
    g.gm->Switch(GameState::Playing);
    g.gm->Switch(end);
    EXPECT_FALSE(g.tip->GameObject().ActiveSelf());
    g.lava->Initialize();
    EXPECT_TRUE(g.tip->GameObject().ActiveSelf());
  }
}

TEST(TipUI, PlayPopsInFadesOutAndGoesBackToItsPool) {
  GameWorld g(Plain());
  // A notice label handed out by a pool, as any pooled label would be.
  engine::SceneObject* proto = g.world.CreateTemplate("Notice");
  proto->AddComponent<engine::WorldText>();
  proto->AddComponent<TipUI>();
  TipUI* notice = ObjectPool::Instance().Instantiate<TipUI>(proto->GetComponent<TipUI>());
  ASSERT_NE(notice, nullptr);
  // A fully transparent colour still fades in to full opacity; only its red, green and blue count.
  notice->Play("+5", {1.0f, 0.5f, 0.0f, 0.0f});
  engine::WorldText& text = *notice->text();
  EXPECT_EQ(text.Text(), "+5");
  EXPECT_EQ(text.color, glm::vec4(1.0f, 0.5f, 0.0f, 0.0f));
  ExpectVec(notice->GetTransform().LocalScale(), glm::vec3(0.3f));
  g.Tick(16);  // 0.25 s: half way in
  EXPECT_GT(text.color.a, 0.0f);
  EXPECT_LT(text.color.a, 1.0f);
  EXPECT_GT(notice->GetTransform().LocalScale().x, 0.3f);
  g.Tick(16);  // 0.5 s: fully in
  EXPECT_EQ(text.color.a, 1.0f);
  ExpectVec(notice->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_TRUE(notice->GameObject().ActiveSelf());
  g.Tick(10);
  EXPECT_LT(text.color.a, 1.0f);
  g.Tick(10);  // 0.8 s in all: faded out and parked
  EXPECT_EQ(text.color.a, 0.0f);
  EXPECT_FALSE(notice->GameObject().ActiveSelf());
  EXPECT_EQ(&notice->GetTransform().Parent()->Object(), g.PoolParent("Notice"));
  // A label faded by Play keeps new text invisible until its alpha is raised again.
  notice->SetText("later");
  EXPECT_EQ(text.color.a, 0.0f);
  g.ExpectNoFailures();
}
