// Head movement and steering.
#include "game/lava/HeadNode.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/TypeRegistry.h"
#include "game/lava/HeadFX.h"

void HeadNode::OnCreate() { fx_ = GetComponent<HeadFX>(); }

void HeadNode::Initialize() {
  isClickDown_ = false;
  isChangeAngle_ = false;
  GetTransform().SetLocalPosition(glm::vec3(0.0f));
  dir = glm::vec3(-1.0f, 0.0f, 0.0f);
  angle = 0.0f;
}

void HeadNode::Calculate() { dir.z = std::sin(angle); }

void HeadNode::GameUpdate() {
  // The heading turned in this update moves the head only from the next one.
  Calculate();
  GetTransform().Translate(dir * engine::Time::DeltaTime() * moveSpeed, engine::Space::Self);

  // A release and a press in the same frame leave the pointer held: the press is handled last.
  if (engine::Input::GetMouseButtonUp(0)) {
    isClickDown_ = false;
    isChangeAngle_ = false;
  }
  if (engine::Input::GetMouseButtonDown(0)) {
    isClickDown_ = true;
    downPos = engine::Input::MousePosition();
  }
  if (!isClickDown_) return;

  const glm::vec3 p = engine::Input::MousePosition();
  isChangeAngle_ = false;
  if (p.x == downPos.x) return;
  if (p.x > downPos.x) {
    const float candidate = angle + addValue;
    if (candidate >= kMaxAngle) return;  // refused; the reference x stays where it was
    angle = candidate;
  } else {
    const float candidate = angle - addValue;
    if (candidate <= -kMaxAngle) return;
    angle = candidate;
  }
  isChangeAngle_ = true;
  downPos = p;
}

EMBER_REGISTER(HeadNode) {
  engine::reflect::Register<HeadNode, engine::Component>("HeadNode", "HeadNode")
      .Field("moveSpeed", &HeadNode::moveSpeed)
      .Field("dir", &HeadNode::dir)
      .Field("angle", &HeadNode::angle)
      .Field("addValue", &HeadNode::addValue);
}
