// How a run begins as a player meets it, on the real game with scripted pointer events: a finger
// held from "TAP TO PLAY" through the camera's flight steers as soon as play starts, a pointer
// that came up during a pause does not steer on its own, and a new level or a retry starts clean.
#include <gtest/gtest.h>

#include <string>

#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;

namespace {

constexpr int kFps = 60;

HeadNode& Head() { return *Lava::Active->head(); }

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
