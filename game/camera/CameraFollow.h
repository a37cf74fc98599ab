// The main camera: between levels it stands at the overview; a press in Ready flies it to the
// level's play view (switching to Playing on arrival), during play it trails the lava head at a
// fixed offset, and a won or retried level flies it back to the overview. A level change jumps it
// straight to the overview.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class CameraFollow : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;  // what the camera trails during play (the lava head)
  float lerpSpeed = 1.0f;                   // trailing rate per second

  // Overview -> middle anchor (0.5 s) -> play anchor (1 s, turning over 2 s); Playing on arrival.
  void MoveToPlay();
  // Play view -> middle anchor (1 s) -> overview (0.5 s, turning over 2 s); then Ready, or the
  // overview's explosion one second later when the level was won.
  void MoveToGlobal();

  const glm::vec3& Offset() const { return offset; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  // Jumps to the overview and switches to Ready (the scene-change listener).
  void ResetCameraPosition();

  glm::vec3 offset{0.0f};  // from the target to the camera during play
};
