// How a run begins as a player meets it, on the real game with scripted pointer events: a finger
// held from "TAP TO PLAY" through the camera's flight steers as soon as play starts, a pointer
// that came up during a pause does not steer on its own, and a new level or a retry starts clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/components/LineRenderer.h"
#include "game/core/LevelManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/lava/DrawLine.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/ui/panels/TipUI.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;

namespace {

constexpr int kFps = 60;


glm::vec3 StartAnchor() { return ORVEX::Manager::SceneManager::Instance().Scene()->startTrans->GetTransform().Position(); }

// How far the head and any point of the trail or the power line lie from the level's start (the
// lines are drawn a little above the ground).
float FurthestFromTheStart() {
  const glm::vec3 start = StartAnchor();
  float furthest = glm::length(Head().GetTransform().Position() - start);
  const DrawLine& line = *Lava::Active->line();
  for (const engine::LineRenderer* r : {line.TrailRenderer(), line.powerLine.Get()})
    for (int i = 0; i < r->PositionCount(); ++i) furthest = std::max(furthest, glm::length(r->WorldPosition(i) - start));
  return furthest;
}

std::string HeightLabel() { return Lava::Active->behaviour()->tip->text()->Text(); }

std::string At(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

// Script lines moving the pointer from x0 to x1 at height y over `frames` frames, from frame +0.
std::string Moves(float x0, float x1, float y, int frames) {
  std::string lines;
  for (int i = 1; i <= frames; ++i) lines += "+" + std::to_string(i - 1) + " move " + At(x0 + (x1 - x0) * i / frames, y) + "\n";
  return lines;
}

}  // namespace

TEST(PlayStart, AFingerHeldThroughTheFlightSteersFromWhereItIsWhenPlayStarts) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  const glm::vec2 p = r.Empty();
  // Pressed on empty screen and never lifted; it wanders a little while the camera flies.
  r.Play("+0 down " + At(p.x, p.y));
  r.Frames(10);
  r.Play(Moves(p.x, p.x - 60.0f, p.y, 20));
  ASSERT_GT(r.UntilState(GameState::Playing, 3 * kFps), 0);
  ASSERT_TRUE(Head().isClickDown());
  EXPECT_EQ(Head().angle, 0.0f) << "where the finger rests at the start is no turn";

  // A drag to the right, from where the finger rested: the stream turns right.
  r.Play(Moves(p.x - 60.0f, p.x + 40.0f, p.y, 20));
  r.Frames(25);
  EXPECT_GT(Head().angle, 0.1f);
  r.ExpectNoErrors();
}

TEST(PlayStart, APointerLiftedToCloseTheSettingsDoesNotSteerWhenItMovesLater) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  r.TapEmpty();
  ASSERT_GT(r.UntilState(GameState::Playing, 3 * kFps), 0);
  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Pause, 10), 0);
  r.Frames(30);  // the toggles have slid off the gear
  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Playing, 10), 0);
  r.Frames(2);
  EXPECT_FALSE(Head().isClickDown());
  // A mouse moving over the window without its button held turns nothing.
  const glm::vec2 p = r.Empty();
  r.Play(Moves(p.x, p.x + 100.0f, p.y, 20));
  r.Frames(25);
  EXPECT_EQ(Head().angle, 0.0f);
  r.ExpectNoErrors();
}

TEST(PlayStart, ARetryShowsACleanStartAndTheFlightShowsTheStartingHeight) {
  game::SessionOptions o;
  o.startLevel = 1;  // level 2: straight on, the power runs out mid-track
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  r.TapEmpty();
  ASSERT_GT(r.UntilState(GameState::Fail, 30 * kFps), 0);
  ASSERT_GT(FurthestFromTheStart(), 5.0f);
  ASSERT_NE(HeightLabel(), "-1000m");
  r.Frames(30);
  r.Play("+0 tap Fail/FailBtn");
  ASSERT_GT(r.UntilState(GameState::Ready, 3 * kFps), 0);
  EXPECT_LT(FurthestFromTheStart(), 0.2f) << "the failed run's trail or head is still on the track";

  r.Frames(30);
  r.TapEmpty();
  r.Frames(30);  // half way through the flight
  ASSERT_EQ(r.State(), GameState::Ready);
  EXPECT_EQ(HeightLabel(), "-1000m");
  r.ExpectNoErrors();
}

TEST(PlayStart, TheNextLevelsOverviewShowsNoTrailOfTheLevelWon) {
  game::SessionOptions o;
  o.autoplay = true;
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  ASSERT_GT(r.Until([&] { return ORVEX::Manager::LevelManager::Instance().Level() == 1; }, 90 * kFps), 0);
  EXPECT_EQ(r.State(), GameState::Ready);
  EXPECT_EQ(ORVEX::Manager::SceneManager::Instance().Scene()->GameObject().Name(), "Level02");
  EXPECT_LT(FurthestFromTheStart(), 0.2f) << "level 1's trail is on level 2's overview";
  r.ExpectNoErrors();
}
