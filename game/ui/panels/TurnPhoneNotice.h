// The game plays upright. On a screen wider than tall (a phone turned on its side in the
// browser) a "turn your phone" screen covers everything and takes every press; play that was
// running, or that begins while it shows (the screen turned during the camera's flight in),
// pauses under it and goes on where it was once the screen is upright again. It comes
// with the settings layout ("TurnPhone", whose child "Panel" is the notice) and moves itself to
// the top of the UI root, so it covers every panel in every state.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TurnPhoneNotice : public engine::Component {
 public:
  static constexpr const char* kText = "turn your phone";
  static constexpr const char* kHint = "the lava flows upright";

  // A screen of that size is turned: wider than tall, with some slack for square windows.
  static bool IsLandscape(int width, int height) { return width > height + height / 10; }
  bool Showing() const { return showing_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void SetShowing(bool on);

  bool showing_ = false;
  bool pausedPlay_ = false;  // the notice paused a running game
  engine::Ref<engine::SceneObject> panel_;
};
