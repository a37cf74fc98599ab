// The self-playing bot (`emberline --autoplay`): plays the game the way a player does, through
// pointer events only. It taps empty screen to start a level, holds the pointer while the lava
// runs and steers with horizontal drags (one step of the head per steering tick in which the held
// pointer's x is further than the dead zone from the x of the last turn), taps the reward's claim
// button after a win and the retry button after a failure.
//
// It may read the world to decide: the obstacles of the level, the head's position and heading,
// the power. Before every frame it looks at the world as the previous frame left it and pushes
// that frame's input; after the frame it notes whether the head turned, so it knows the head's
// reference x exactly as the head does.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/automation/LavaPlanner.h"
#include "game/core/GameState.h"

namespace engine {
class World;
}
namespace ORVEX::Manager {
class GameManager;
}

namespace automation {

struct AutoPlayerOptions {
  // Where presses that start a level and steer land, as a fraction of the screen (clear of the
  // settings button and the coin counter at the top).
  glm::vec2 pressAt{0.5f, 0.42f};
  float dragPixels = 4.0f;      // how far one steering move goes past the head's dead zone
  int startDelay = 30;          // frames in Ready before the start tap, as a player glances first
  int panelDelay = 45;          // frames a result panel shows before its button is tapped
  int retapAfter = 240;         // frames before a tap that changed nothing is tried again
  float lookahead = 0.3f;       // units ahead of the head where the steering reads the route
  float pull = 2.0f;            // slope per unit of sideways distance from the route
  float deadband = 0.05f;       // radians of heading error that are left alone
  int replanEvery = 12;         // frames between route plans
  PlanParams plan;
};

// What a session asks of a bot: its input before each frame, a look at the result after it.
class Player {
 public:
  virtual ~Player() = default;
  // Reads the world and pushes this frame's input events (engine::Input::Push).
  virtual void BeforeFrame(engine::World& world) = 0;
  virtual void AfterFrame(engine::World& world) = 0;
};

// The level's obstacles that the lava can still touch, as the planner sees them, with the head's
// position, power and drain, for a planner with `plan`. With `visibleOnly`, only what the main
// camera shows. False when there is no lava or no level scene.
bool ReadLevel(PlanInput& input, const PlanParams& plan, bool visibleOnly);

// The exact bot. Its menu handling (start, claim, retry) is shared with the player-like bot,
// which replaces the steering.
class AutoPlayer : public Player {
 public:
  explicit AutoPlayer(AutoPlayerOptions options = {});

  void BeforeFrame(engine::World& world) override;
  // Notes the head's turn in the frame just run.
  void AfterFrame(engine::World& world) override;

  const Plan& CurrentPlan() const { return plan_; }
  int Plans() const { return plans_; }

 protected:
  void Press(glm::vec2 at);
  void Move(glm::vec2 at);
  void Release();
  glm::vec2 PressPoint() const;
  // The run of a level begins (the first steering frame) and ends (the game leaves Playing).
  virtual void Steer(engine::World& world);
  virtual void RunEnded() {}

  const AutoPlayerOptions& Options() const { return options_; }
  bool holding_ = false;     // the steering press is down
  float pointerX_ = 0.0f;    // where the pointer is now
  float pointerY_ = 0.0f;

 private:
  void Tap(glm::vec2 at);
  bool TapButton(engine::World& world, const char* path);
  void Replan();

  AutoPlayerOptions options_;
  LavaPlanner planner_;
  Plan plan_;
  PlanInput input_;

  engine::Ref<ORVEX::Manager::GameManager> gm_;
  GameState seen_ = GameState::None;  // the state at the last look
  int framesInState_ = 0;
  int framesSinceTap_ = 0;
  int panelFrames_ = 0;      // frames the current result panel's button has been on screen
  bool tapped_ = false;      // a start, claim or retry tap went out in this state
  bool releaseNext_ = false; // the second half of a tap is due
  glm::vec2 tapAt_{0.0f};

  float referenceX_ = 0.0f;  // the x the head compares against (x of the press or of the last turn)
  bool headCanTurn_ = false; // the lava ran in the frame just pushed
  int framesSincePlan_ = 0;
  int plans_ = 0;
  int activeObstacles_ = -1;
};

}  // namespace automation
