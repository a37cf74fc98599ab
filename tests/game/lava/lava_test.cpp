// The lava stream in a small world: steering, movement, the trail and power lines, the power
// timer with its height label, and the state actions that put the lava in and out of the loop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Application.h"
#include "tests/game/scenes/GameWorld.h"

using namespace gameworld;

namespace {

Options NoCamera() {
  Options o;
  o.withCamera = false;
  return o;
}

// A run started the way the camera starts it, without the flight: reset, then Playing.
void StartRun(GameWorld& g) {
  g.lava->Initialize();
  g.gm->Switch(GameState::Playing);
}

}  // namespace

TEST(HeadNode, TurnsOneStepPerMovedUpdateAndRefusesTheSixteenth) {
  GameWorld g(NoCamera());
  StartRun(g);
  GameWorld::Press({100, 50});
  g.Tick();
  EXPECT_TRUE(g.head->isClickDown());
  EXPECT_FALSE(g.head->isChangeAngle());
  EXPECT_EQ(g.head->angle, 0.0f);

  // However far the pointer goes, one update turns by one step.
  float x = 100;
  for (int step = 1; step <= 15; ++step) {
    x += step == 3 ? 40 : 1;
    GameWorld::MoveTo({x, 50});
    g.Tick();
    EXPECT_TRUE(g.head->isChangeAngle()) << step;
    EXPECT_NEAR(g.head->angle, 0.1f * step, 1e-5f) << step;
  }
  const float limit = g.head->angle;
  EXPECT_NEAR(limit, 1.5f, 1e-5f);
  // The sixteenth step would reach 1.6 >= pi/2: refused, and the reference x stays put.
  for (int more = 0; more < 5; ++more) {
    x += 1;
    GameWorld::MoveTo({x, 50});
    g.Tick();
    EXPECT_FALSE(g.head->isChangeAngle());
    EXPECT_EQ(g.head->angle, limit);
  }
  // Back left of the last accepted x (not of the latest pointer x) turns back one step.
  const float lastAccepted = x - 5;
  GameWorld::MoveTo({lastAccepted + 1, 50});
  g.Tick();
  EXPECT_FALSE(g.head->isChangeAngle()) << "still right of the last accepted x";
  GameWorld::MoveTo({x - 21, 50});
  g.Tick();
  EXPECT_TRUE(g.head->isChangeAngle());
  EXPECT_NEAR(g.head->angle, 1.4f, 1e-5f);

  // Left all the way: the same limit on the other side.
  for (int i = 0; i < 40; ++i) {
    GameWorld::MoveTo({x - 22 - static_cast<float>(i), 50});
    g.Tick();
  }
  EXPECT_NEAR(g.head->angle, -1.5f, 1e-4f);
  EXPECT_GT(g.head->angle, -HeadNode::kMaxAngle);
  g.ExpectNoFailures();
}

TEST(HeadNode, StillOrVerticalPointerAndReleaseChangeNothing) {
  GameWorld g(NoCamera());
  StartRun(g);
  GameWorld::Press({200, 100});
  g.Tick();
  GameWorld::MoveTo({210, 100});
  g.Tick();
  ASSERT_TRUE(g.head->isChangeAngle());
  const float a = g.head->angle;
  for (int i = 0; i < 3; ++i) {
    g.Tick();  // held still
    EXPECT_FALSE(g.head->isChangeAngle());
  }
  GameWorld::MoveTo({210, 400});  // only up
  g.Tick();
  EXPECT_FALSE(g.head->isChangeAngle());
  EXPECT_EQ(g.head->angle, a);
  // Released: the heading keeps its angle and a moving pointer no longer steers.
  GameWorld::Release({210, 400});
  g.Tick();
  EXPECT_FALSE(g.head->isClickDown());
  GameWorld::MoveTo({400, 400});
  g.Tick();
  EXPECT_EQ(g.head->angle, a);
  EXPECT_FALSE(g.head->isChangeAngle());
}

TEST(HeadNode, PressAndReleaseInOneFrameLeaveThePointerHeld) {
  GameWorld g(NoCamera());
  StartRun(g);
  GameWorld::Press({50, 50});
  GameWorld::Release({50, 50});
  g.Tick();
  EXPECT_TRUE(g.head->isClickDown());
  // It steers until the next release.
  GameWorld::MoveTo({60, 50});
  g.Tick();
  EXPECT_NEAR(g.head->angle, 0.1f, 1e-6f);
  GameWorld::Release({60, 50});
  g.Tick();
  EXPECT_FALSE(g.head->isClickDown());
}

// Steering runs on 60 ticks per second of game time: a slow frame replays the pointer's way
// across it, a fast one waits for the next tick, and a long stall turns a bounded amount.
TEST(HeadNode, SteersSixtyTimesASecondOfGameTimeWhateverTheFrameRate) {
  struct Case {
    const char* what;
    float frame;   // seconds per frame
    float moveBy;  // pointer x per frame, held
    int frames;
    float turned;  // heading after, in steps of 0.1
  };
  const Case cases[] = {
      {"30 Hz: two ticks a frame, each on its share of the move", 1.0f / 30.0f, 10.0f, 5, 10.0f},
      {"60 Hz: one tick a frame", 1.0f / 60.0f, 10.0f, 5, 5.0f},
      {"120 Hz: a tick every other frame", 1.0f / 120.0f, 10.0f, 10, 5.0f},
      {"a one-second stall turns six ticks' worth, not sixty", 1.0f, 100.0f, 1, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o = NoCamera();
    o.frame = 1.0f / 60.0f;
    GameWorld g(o);
    StartRun(g);
    GameWorld::Press({100, 50});
    g.Tick();
    g.world.SetFixedFrameTime(c.frame);
    float x = 100;
    for (int i = 0; i < c.frames; ++i) {
      x += c.moveBy;
      GameWorld::MoveTo({x, 50});
      g.Tick();
    }
    EXPECT_NEAR(g.head->angle, 0.1f * c.turned, 1e-4f);
  }
}

TEST(HeadNode, ADeadZoneAsAShareOfTheScreenWidthLeavesSmallMovesAlone) {
  Options o = NoCamera();
  o.frame = 1.0f / 60.0f;
  GameWorld g(o);
  StartRun(g);
  g.head->deadZone = 0.01f;  // of the screen's width
  const float dead = 0.01f * static_cast<float>(engine::Screen::Width());
  GameWorld::Press({100, 50});
  g.Tick();
  // Inside the dead zone either way: nothing, however long it goes on.
  for (float dx : {0.5f * dead, -0.95f * dead, 0.95f * dead, 0.9f * dead}) {
    GameWorld::MoveTo({100 + dx, 50});
    g.Tick();
    EXPECT_EQ(g.head->angle, 0.0f) << dx;
  }
  // Past it: one step, and the reference moves to where the pointer is.
  GameWorld::MoveTo({100 + dead + 1, 50});
  g.Tick();
  EXPECT_NEAR(g.head->angle, 0.1f, 1e-6f);
  GameWorld::MoveTo({100 + 2 * dead, 50});
  g.Tick();
  EXPECT_NEAR(g.head->angle, 0.1f, 1e-6f) << "within the dead zone of the new reference";
}

TEST(HeadNode, MovesAlongItsUnnormalisedHeadingInItsOwnAxes) {
  GameWorld g(NoCamera());
  StartRun(g);
  const float dt = 1.0f / 64.0f;
  g.Tick();
  ExpectVec(g.head->GetTransform().LocalPosition(), {-2.0f * dt, 0, 0});
  ExpectVec(g.head->dir, {-1, 0, 0});
  // Turn once; the new angle moves the head only from the next update.
  GameWorld::Press({0, 0});
  g.Tick();
  GameWorld::MoveTo({5, 0});
  g.Tick();
  const glm::vec3 before = g.head->GetTransform().LocalPosition();
  g.Tick();
  const float s = std::sin(0.1f);
  ExpectVec(g.head->dir, {-1, 0, s});
  ExpectVec(g.head->GetTransform().LocalPosition() - before, glm::vec3(-1, 0, s) * (2.0f * dt));
  EXPECT_GT(glm::length(g.head->GetTransform().LocalPosition() - before), 2.0f * dt);
}

TEST(LavaBehaviour, StepsPowerAndHeightAtEachIntervalAndLabelsTheHeight) {
  GameWorld g(NoCamera());
  StartRun(g);
  EXPECT_EQ(g.behaviour->curPower, 10.0f);
  EXPECT_EQ(g.behaviour->curHeight, -1000);
  EXPECT_TRUE(g.tip->GameObject().ActiveSelf());
  // The label starts from the starting height, whatever it showed before, until the first step.
  g.Tick(63);
  EXPECT_EQ(g.tip->text()->Text(), "-1000m");
  EXPECT_EQ(g.behaviour->curPower, 10.0f);
  g.Tick();  // one second of 1/64 s frames
  EXPECT_EQ(g.tip->text()->Text(), "-990m");
  EXPECT_EQ(g.behaviour->curHeight, -990);
  EXPECT_EQ(g.behaviour->curPower, 9.0f);
  g.Tick(64);
  EXPECT_EQ(g.tip->text()->Text(), "-980m");
  EXPECT_EQ(g.behaviour->curPower, 8.0f);
}

TEST(LavaBehaviour, PowerAtZeroFailsOnceAndTheLavaLeavesTheLoop) {
  GameWorld g(NoCamera());
  const size_t others = g.updates->Count(UpdateMode::Update);  // the settings panel
  StartRun(g);
  g.Tick();
  EXPECT_EQ(g.updates->Count(UpdateMode::Update), others + 1);
  g.behaviour->AddPower(-25.0f);  // a trap may drive it well below zero
  EXPECT_EQ(g.behaviour->curPower, -15.0f);
  g.Tick();
  EXPECT_EQ(g.State(), GameState::Fail);
  EXPECT_EQ(g.updates->Count(UpdateMode::Update), others);
  EXPECT_FALSE(g.tip->GameObject().ActiveSelf());
  EXPECT_FALSE(g.fx->spark->IsPlaying());
  // Out of the loop, nothing moves any more.
  const glm::vec3 at = g.head->GetTransform().LocalPosition();
  g.Tick(10);
  EXPECT_EQ(g.head->GetTransform().LocalPosition(), at);
  // The next run shows the label again and starts from full power.
  g.gm->Switch(GameState::Ready);
  StartRun(g);
  EXPECT_TRUE(g.tip->GameObject().ActiveSelf());
  EXPECT_EQ(g.behaviour->curPower, 10.0f);
  g.ExpectNoFailures();
}

TEST(Lava, PauseFreezesAndTheFirstUpdateAfterwardsCatchesUpOneStep) {
  GameWorld g(NoCamera());
  StartRun(g);
  EXPECT_TRUE(g.fx->spark->IsPlaying());
  g.Tick(10);
  g.gm->Switch(GameState::Pause);
  const glm::vec3 at = g.head->GetTransform().LocalPosition();
  g.Tick(200);  // game time runs on
  EXPECT_EQ(g.head->GetTransform().LocalPosition(), at);
  EXPECT_EQ(g.behaviour->curHeight, -1000);
  g.gm->Switch(GameState::Playing);
  g.Tick();
  EXPECT_EQ(g.behaviour->curHeight, -990);  // one step at once, not three
  EXPECT_NE(g.head->GetTransform().LocalPosition(), at);
  g.Tick();
  EXPECT_EQ(g.behaviour->curHeight, -990);
}

TEST(Lava, InitializePlacesTheRootAtTheStartAnchorAndResetsTheParts) {
  GameWorld g(NoCamera());
  LevelManager::Instance().NextLevel();  // Level1 sits at x = 100
  g.Tick();
  g.head->angle = 0.7f;
  g.head->GetTransform().SetLocalPosition({3, 0, 3});
  g.lava->Initialize();
  ExpectVec(g.lava->GetTransform().Position(), {100, 0, 0});
  ExpectVec(g.head->GetTransform().LocalPosition(), {0, 0, 0});
  EXPECT_EQ(g.head->angle, 0.0f);
  ExpectVec(g.head->dir, {-1, 0, 0});
  EXPECT_EQ(g.line->Trail().Length(), 2);
}

TEST(DrawLine, FollowsTheHeadAndAddsAPointAfterEachTurn) {
  GameWorld g(NoCamera());
  StartRun(g);
  const LineList& trail = g.line->Trail();
  ASSERT_EQ(trail.Length(), 2);
  EXPECT_EQ(trail.Distances()[0], 0.0f);
  EXPECT_EQ(g.line->TrailRenderer()->PositionCount(), 2);
  EXPECT_EQ(g.line->powerLine->PositionCount(), 2);

  const float dt = 1.0f / 64.0f;
  g.Tick(8);
  // Without a turn the second point trails the head one update behind (the trail runs first).
  EXPECT_EQ(trail.Length(), 2);
  ExpectVec(trail.LastValue(), {-2.0f * dt * 7, 0, 0});
  EXPECT_NEAR(trail.Distances()[0], 2.0f * dt * 7, 1e-5f);

  GameWorld::Press({0, 0});
  g.Tick();
  GameWorld::MoveTo({3, 0});
  g.Tick();  // the head turns in this update
  ASSERT_TRUE(g.head->isChangeAngle());
  EXPECT_EQ(trail.Length(), 2);
  const glm::vec3 kept = trail.LastValue();
  const glm::vec3 headBefore = g.head->GetTransform().LocalPosition();
  g.Tick();  // the following update adds the head's position and keeps the old last point
  ASSERT_EQ(trail.Length(), 3);
  EXPECT_EQ(trail.Positions()[1], kept);
  EXPECT_EQ(trail.Positions()[2], headBefore);
  EXPECT_EQ(g.line->TrailRenderer()->PositionCount(), 3);
  EXPECT_EQ(g.line->TrailRenderer()->Positions()[2], headBefore);

  // The power line covers curPower / zoomOut of the newest trail, here the whole (short) trail.
  EXPECT_EQ(g.line->powerLine->PositionCount(), 3);
  g.behaviour->curPower = 0.0f;
  g.Tick();
  EXPECT_EQ(g.line->powerLine->PositionCount(), 0);
  EXPECT_GE(g.line->TrailRenderer()->PositionCount(), 3);
}

TEST(DrawLine, PowerLineIsTheNewestStretchOfTheTrail) {
  GameWorld g(NoCamera());
  StartRun(g);
  g.line->zoomOut = 2.0f;        // 2 power units per unit of length
  g.behaviour->power = 1.0f;     // half a unit of power line
  g.behaviour->Initialize();
  g.Tick(40);                    // the head has run about 1.2 units straight
  const auto& pts = g.line->powerLine->Positions();
  ASSERT_EQ(pts.size(), 2u);
  const glm::vec3 newest = g.line->Trail().LastValue();
  ExpectVec(pts[1], newest);
  EXPECT_NEAR(glm::distance(pts[0], pts[1]), g.behaviour->curPower / 2.0f, 1e-4f);
  EXPECT_GT(pts[0].x, pts[1].x);  // it lies behind the head, which runs along -x
}

TEST(DrawLine, AnUpdateWithoutInitializeStartsTheTrailAtTheHead) {
  GameWorld g(NoCamera());
  // The developer key can switch straight to Playing before any run was set up.
  g.gm->Switch(GameState::Playing);
  g.Tick();
  EXPECT_EQ(g.line->Trail().Length(), 2);
  g.ExpectNoFailures();
}
