// A bot that plays as a person does, to measure how hard a level is: it starts, claims and
// retries like the exact bot, but steers with a person's limits.
//
// - It sees only what the camera shows: the route is planned over the obstacles on screen.
// - It reacts late: what it decides from one look is done a reaction time later (drawn per
//   decision), while the stream has moved on.
// - It misjudges the drag: the sideways distance of each drag is off by a random share.
// - It sometimes hesitates: a decision now and then waits a while longer before the finger moves.
// - It drives the game only through pointer events, a finger held down and dragged at a steady
//   pace, lifted and put down again near the middle when it would run off the screen.
//
// Everything it draws comes from its own seeded source, so a seed gives the same run, and the
// game's shared random source is left alone.
#pragma once
#include <cstdint>
#include <random>

#include "game/automation/AutoPlayer.h"

namespace automation {

struct PlayerLikeOptions {
  float reactionSeconds = 0.25f;     // mean delay from a look to the finger moving
  float reactionSpread = 0.07f;      // standard deviation of that delay
  float misjudgeShare = 0.25f;       // standard deviation of the drag's error, as a share of it
  float hesitateChance = 0.08f;      // chance that a decision waits longer
  float hesitateSeconds = 0.5f;      // mean extra wait of a hesitation
  float glanceSeconds = 0.12f;       // time to the next look when no drag was needed
  float aimAhead = 3.0f;             // units ahead of where it will be that it aims at
  float ignoreTurn = 0.05f;          // heading errors below this (radians) are left alone
  // The finger's pace while dragging: this share of the screen's width in this time.
  float dragShare = 0.1f;
  float dragSeconds = 0.3f;
  float edgeShare = 0.1f;            // the finger keeps this share of the width from the edges
  PlanParams plan = [] {
    PlanParams p;
    // A person makes for the middle of the vent, not its rim.
    p.goalInside = 1.0f;
    return p;
  }();
};

class PlayerLikeBot : public AutoPlayer {
 public:
  PlayerLikeBot(std::uint64_t seed, PlayerLikeOptions options = {});

 protected:
  void Steer(engine::World& world) override;
  void RunEnded() override;

 private:
  // One look: where to head, and the drag that (as the player judges it) gets there.
  void Decide();
  float Gaussian(float mean, float spread);
  int SecondsToFrames(float seconds) const;
  float Pace() const;  // pixels per frame

  PlayerLikeOptions like_;
  std::mt19937_64 rng_;
  LavaPlanner routeFinder_;
  Plan route_;
  PlanInput view_;

  int frame_ = 0;            // steering frames in this run
  int nextLook_ = 0;         // frame of the next decision
  int dragStart_ = -1;       // frame the decided drag begins (-1: none pending)
  float dragLeft_ = 0.0f;    // pixels of the drag still to go (signed)
  bool repress_ = false;     // the finger was lifted to re-centre and goes down next frame
  // The turn one pixel of drag gives, as the player has come to feel it: first guessed from the
  // head's step, then corrected by what each drag did.
  float radiansPerPixel_ = 0.0f;
  float dragPixels_ = 0.0f;  // pixels dragged in the current drag
  float angleAtDrag_ = 0.0f; // the heading when the current drag began
};

}  // namespace automation
