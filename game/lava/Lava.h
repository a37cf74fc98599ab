// The lava stream's root: reached everywhere through Lava::Active, it joins the frame dispatcher
// while the game is Playing and drives its parts in a fixed order each update: trail, head, power.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/IUpdate.h"

class DrawLine;
class HeadNode;
class LavaBehaviour;

class Lava : public engine::Component, public IUpdate {
 public:
  // The game's lava stream: set when a Lava comes to life, never cleared during a run (each test
  // world starts without one).
  static inline engine::Ref<Lava> Active;

  DrawLine* line() const { return line_.Get(); }
  HeadNode* head() const { return head_.Get(); }
  LavaBehaviour* behaviour() const { return behaviour_.Get(); }

  // A new run: the root goes to the level's start anchor (rotation kept), then head, trail and
  // power are reset, in that order (the trail reads the freshly reset head).
  void Initialize();
  // The stream as a run will start: at the level's start anchor, head reset, no trail. Also run
  // on entering Ready, so a retry or the next level's overview never shows the last run's trail
  // and head.
  void PlaceAtStart();
  // Joins the frame dispatcher and touches obstacles again.
  void AddUpdate();
  // Leaves the frame dispatcher (a pause): the head keeps its contacts, so resuming over an
  // obstacle is no new touch.
  void RemoveUpdate();
  // The run is over (Fail, Complete): out of the frame dispatcher and touching nothing.
  void EndRun();
  void GameUpdate() override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void SetTouching(bool on);
  // Ready: PlaceAtStart when there is a level with a start anchor to place it at.
  void ShowStart();

  engine::Ref<DrawLine> line_;
  engine::Ref<HeadNode> head_;
  engine::Ref<LavaBehaviour> behaviour_;
};
