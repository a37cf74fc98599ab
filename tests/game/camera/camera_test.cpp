// The camera: the two tweened moves between overview and play view with their timings and end
// switches, trailing the head during play, the jump to the overview at a scene change, the
// selected UI element that keeps presses away, and the main-camera cache.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/ui/EventSystem.h"
#include "game/camera/CameraExtend.h"
#include "game/obstacles/SwtichState.h"
#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {

Options Goal() {
  Options o;
  o.obstacles = {Obstacle("Goal", {-30, 0, 0}, R"({"type": "SwtichState", "target": "Complete"})")};
  return o;
}

engine::Transform& Cam(GameWorld& g) { return g.camera->GetTransform(); }

// Presses and releases the pointer once, away from every UI control.
void Tap(GameWorld& g) {
  GameWorld::Press({50, 50});
  g.Tick();
  GameWorld::Release({50, 50});
}

float RotationGap(const glm::quat& a, const glm::quat& b) { return 1.0f - std::abs(glm::dot(a, b)); }

// From Ready to Playing the way a player does it; answers the frames from the press to Playing.
int FlyToPlay(GameWorld& g) {
  Tap(g);
  const int frames = g.TickUntil([&] { return g.State() == GameState::Playing; }, 400);
  return frames < 0 ? -1 : frames + 1;
}

}  // namespace

TEST(CameraFollow, StartsAtTheOverviewInReady) {
  GameWorld g;
  EXPECT_EQ(g.State(), GameState::Ready);
  ExpectVec(Cam(g).Position(), g.overviewGlobal->GetTransform().Position());
  EXPECT_LT(RotationGap(Cam(g).Rotation(), g.overviewGlobal->GetTransform().Rotation()), 1e-6f);
  EXPECT_EQ(CameraExtend::MainCamera(), &Cam(g));
  g.ExpectNoFailures();
}

TEST(CameraFollow, APressInReadyFliesToThePlayViewAndPlaysOnArrival) {
  GameWorld g;
  Scene* scene = g.CurrentScene();
  engine::Transform& play = scene->playCameraTrans->GetTransform();
  engine::Transform& start = scene->startTrans->GetTransform();
  engine::Text* tap = UIManager::Instance().Get<PlayPanel>()->tapText();
  ASSERT_NE(tap, nullptr);
  g.Tick(30);  // the Ready fade-in of the tap hint is over
  EXPECT_EQ(tap->Alpha(), 1.0f);
  g.head->GetTransform().SetLocalPosition({5, 0, 5});  // left over from an earlier run

  GameWorld::Press({50, 50});
  g.Tick();
  // At the press: the tap hint starts fading, the lava is reset at the start anchor.
  ExpectVec(g.lava->GetTransform().Position(), start.Position());
  ExpectVec(g.head->GetTransform().LocalPosition(), {0, 0, 0});
  EXPECT_EQ(g.State(), GameState::Ready);
  GameWorld::Release({50, 50});

  // 0.5 s to the middle anchor (32 frames of 1/64 s, counting the press frame) ...
  g.Tick(31);
  ExpectVec(Cam(g).Position(), g.overviewMiddle->GetTransform().Position());
  EXPECT_LT(tap->Alpha(), 0.01f);
  EXPECT_TRUE(g.overview->GameObject().ActiveSelf());
  // ... then 1 s to the play anchor; the second move first steps in the frame after the first ends.
  g.Tick(63);
  EXPECT_EQ(g.State(), GameState::Ready);
  g.Tick();
  EXPECT_EQ(g.State(), GameState::Playing);
  ExpectVec(Cam(g).Position(), play.Position());
  EXPECT_EQ(g.log.Count("切换到playing"), 1);
  EXPECT_FALSE(g.overview->GameObject().ActiveSelf());
  ExpectVec(g.camera->Offset(), play.Position() - start.Position());
  // The turn towards the play anchor's rotation takes 2 s and goes on after arrival.
  EXPECT_GT(RotationGap(Cam(g).Rotation(), play.Rotation()), 1e-4f);
  g.Tick(64);
  EXPECT_LT(RotationGap(Cam(g).Rotation(), play.Rotation()), 1e-6f);
  g.ExpectNoFailures();
}

TEST(CameraFollow, TrailsTheHeadAtItsOffsetDuringPlay) {
  GameWorld g;
  ASSERT_EQ(FlyToPlay(g), 96);
  const glm::vec3 offset = g.camera->Offset();
  // Trailing starts without a jump: target + offset is where the camera already is.
  ExpectVec(g.head->GetTransform().Position() + offset, Cam(g).Position(), 0.1f);
  const glm::vec3 p = Cam(g).Position();
  g.Tick();
  const glm::vec3 goal = g.head->GetTransform().Position() + offset;
  const float c = 4.0f / 64.0f;  // lerpSpeed x frame time
  ExpectVec(Cam(g).Position(), p + (goal - p) * c);
  g.Tick(300);
  ExpectVec(Cam(g).Position(), g.head->GetTransform().Position() + offset, 0.6f);
  EXPECT_LT(Cam(g).Position().x, p.x - 5.0f);  // it went along with the head
  // Out of Playing it stands still.
  g.gm->Switch(GameState::Pause);
  const glm::vec3 still = Cam(g).Position();
  g.Tick(10);
  EXPECT_EQ(Cam(g).Position(), still);
}

TEST(CameraFollow, ASecondPressDuringTheFlightStartsASecondMoveWithItsOwnSwitch) {
  GameWorld g;
  Tap(g);
  g.Tick(20);
  g.head->GetTransform().SetLocalPosition({1, 0, 1});
  Tap(g);  // still Ready: the lava is reset again and another flight starts
  ExpectVec(g.head->GetTransform().LocalPosition(), {0, 0, 0});
  g.TickUntil([&] { return g.State() == GameState::Playing; }, 400);
  EXPECT_EQ(g.log.Count("切换到playing"), 1);
  g.TickUntil([&] { return g.log.Count("切换到playing") == 2; }, 100);
  EXPECT_EQ(g.log.Count("切换到playing"), 2);
  EXPECT_EQ(g.gm->lastState(), GameState::Playing);
}

TEST(CameraFollow, ASelectedUiElementKeepsThePressAndTheTrailingAway) {
  engine::Screen::SetSize(1080, 1920);
  GameWorld g;
  engine::EventSystem events(g.world);
  engine::Button* settings = UIManager::Instance().Get<SettingPanel>()->settingBtn();
  ASSERT_NE(settings, nullptr);
  g.Tick();
  const glm::vec2 onButton = settings->GetComponent<engine::RectTransform>()->ScreenCenter();
  // A press on the settings button selects it: the camera does not start its flight.
  GameWorld::Press(onButton);
  g.Tick();
  EXPECT_EQ(events.currentSelectedGameObject(), &settings->GameObject());
  GameWorld::Release(onButton);
  g.Tick(120);
  EXPECT_EQ(g.State(), GameState::Ready);
  ExpectVec(Cam(g).Position(), g.overviewGlobal->GetTransform().Position());
  EXPECT_EQ(g.log.Count("切换到playing"), 0);

  // A press elsewhere clears the selection and flies as usual.
  events.SetSelectedGameObject(nullptr);
  ASSERT_GT(FlyToPlay(g), 0);
  // While something is selected, the camera does not trail in Playing either.
  events.SetSelectedGameObject(&settings->GameObject());
  const glm::vec3 still = Cam(g).Position();
  g.Tick(20);
  EXPECT_EQ(Cam(g).Position(), still);
  events.SetSelectedGameObject(nullptr);
  g.Tick();
  EXPECT_NE(Cam(g).Position(), still);
}

TEST(CameraFollow, ACompleteTriggerFliesToTheOverviewAndTheExplosionFollowsOneSecondLater) {
  GameWorld g(Goal());
  ASSERT_GT(FlyToPlay(g), 0);
  g.Tick(5);
  ASSERT_FALSE(g.overview->GameObject().ActiveSelf());
  engine::Haptics::Instance().ClearEvents();

  // The lava reaches the goal: the trigger switches to Complete, whose action is the move back.
  engine::World::DispatchContact(*g.Find("Goal"), *g.headCollider);
  EXPECT_EQ(g.State(), GameState::Complete);
  EXPECT_TRUE(g.overview->GameObject().ActiveSelf());
  // 1 s to the middle anchor, then 0.5 s to the overview (the second from the frame after).
  g.Tick(64);
  ExpectVec(Cam(g).Position(), g.overviewMiddle->GetTransform().Position());
  g.Tick(32);
  ExpectVec(Cam(g).Position(), g.overviewGlobal->GetTransform().Position());
  // The 2 s turn started with the first move, so it is still under way.
  EXPECT_GT(RotationGap(Cam(g).Rotation(), g.overviewGlobal->GetTransform().Rotation()), 1e-5f);
  EXPECT_EQ(g.State(), GameState::Complete);  // no Ready after a win
  // The explosion waits one second on the game's timed actions: it plays 52 frames later.
  ASSERT_FALSE(g.director->IsPlaying());
  g.Tick(51);
  EXPECT_FALSE(g.director->IsPlaying());
  g.Tick();
  EXPECT_TRUE(g.director->IsPlaying());
  EXPECT_LT(RotationGap(Cam(g).Rotation(), g.overviewGlobal->GetTransform().Rotation()), 1e-6f);
  // Vibration is on by default: a 10 s continuous buzz.
  ASSERT_FALSE(engine::Haptics::Instance().Events().empty());
  const auto& buzz = engine::Haptics::Instance().Events().back();
  EXPECT_EQ(buzz.kind, engine::Haptics::Event::Kind::ContinuousStart);
  EXPECT_EQ(buzz.intensity, 1.0f);
  EXPECT_EQ(buzz.sharpness, 1.0f);
  EXPECT_EQ(buzz.duration, 10.0f);
  EXPECT_EQ(buzz.pattern, engine::HapticPattern::None);
  g.ExpectNoFailures();
}

TEST(CameraFollow, RetryAfterAFailFliesBackAndEndsInReadyWithoutExplosion) {
  GameWorld g;
  ASSERT_GT(FlyToPlay(g), 0);
  g.behaviour->curPower = 0.0f;
  g.Tick();
  ASSERT_EQ(g.State(), GameState::Fail);
  // What the fail panel's retry does.
  CameraExtend::MainCamera()->Object().GetComponent<CameraFollow>()->MoveToGlobal();
  g.CurrentScene()->ReActiveCollider();
  EXPECT_TRUE(g.overview->GameObject().ActiveSelf());
  g.Tick(95);
  EXPECT_EQ(g.State(), GameState::Fail);
  g.Tick();
  EXPECT_EQ(g.State(), GameState::Ready);
  ExpectVec(Cam(g).Position(), g.overviewGlobal->GetTransform().Position());
  g.Tick(120);
  EXPECT_FALSE(g.director->IsPlaying());
  g.ExpectNoFailures();
}

TEST(CameraFollow, ALevelChangeJumpsToTheOverviewAndSwitchesToReady) {
  GameWorld g;
  ASSERT_GT(FlyToPlay(g), 0);
  g.Tick(10);
  LevelManager::Instance().NextLevel();
  EXPECT_EQ(g.State(), GameState::Ready);
  ExpectVec(Cam(g).Position(), g.overviewGlobal->GetTransform().Position());
  EXPECT_LT(RotationGap(Cam(g).Rotation(), g.overviewGlobal->GetTransform().Rotation()), 1e-6f);
}

TEST(CameraExtend, FetchesTheMainCameraAgainAfterTheCachedOneDied) {
  GameWorld g;
  engine::Transform* first = CameraExtend::MainCamera();
  ASSERT_EQ(first, &Cam(g));
  g.world.DestroyImmediate(&g.camera->GameObject());
  EXPECT_EQ(CameraExtend::MainCamera(), nullptr);
  engine::SceneObject* other = g.world.CreateObject("Other Camera");
  other->SetTag("MainCamera");
  other->AddComponent<engine::Camera>();
  EXPECT_EQ(CameraExtend::MainCamera(), &other->GetTransform());
}
