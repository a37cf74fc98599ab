// One flying coin: follows a quadratic curve from a start point through a control point to a
// target it reads every frame; on arrival it pops (scale 2) and fades out, then turns idle.
#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"

class CoinTween : public engine::Component {
 public:
  // Starts a flight: the coin is activated, made opaque white at scale 1 and put at `startPos`.
  // `accelerate` is the speed factor; -1 selects the burst rule 1 + 0.1 x index.
  void Move(int index, const glm::vec3& startPos, const glm::vec3& midPos, engine::Transform* targetTrans,
            float accelerate, std::function<void()> onComplete, float tweenDuration);

  // 2t(1-t) center + (1-t)^2 start + t^2 end.
  static glm::vec3 GetBezierPos(float t, const glm::vec3& start, const glm::vec3& center, const glm::vec3& end);

  float tweenTimer = 0.0f;     // curve time travelled
  float tweenDuration = 0.0f;  // curve time of the flight (> 0)
  glm::vec3 startPos{0.0f};
  glm::vec3 midPos{0.0f};
  // The target; its world position is the curve's end, read every frame.
  engine::Transform* targetTrans() const;
  int index = 0;
  engine::Image* image() const { return image_.Get(); }
  float accelerate = 1.0f;

  bool Flying() const { return flying_; }
  // Idle coins (inactive objects) are the ones handed out.
  bool Idle() const;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Arrive();

  engine::Ref<engine::Image> image_;
  engine::Ref<engine::SceneObject> target_;
  std::function<void()> onComplete;
  glm::vec3 lastEnd_{0.0f};  // the target's position when last seen
  bool flying_ = false;      // between Move and arrival
};
