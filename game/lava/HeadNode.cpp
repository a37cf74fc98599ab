// Head movement and steering.
#include "game/lava/HeadNode.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Input.h"
#include "engine/core/TypeRegistry.h"
#include "game/lava/HeadFX.h"

void HeadNode::OnCreate() { fx_ = GetComponent<HeadFX>(); }

void HeadNode::Initialize() {
  isClickDown_ = false;
  isChangeAngle_ = false;
  GetTransform().SetLocalPosition(glm::vec3(0.0f));
  dir = glm::vec3(-1.0f, 0.0f, 0.0f);
  angle = 0.0f;
  steerClock_ = 0.0;
}

void HeadNode::TakeUpPointer() {
  isClickDown_ = engine::Input::GetMouseButton(0);
  downPos = engine::Input::MousePosition();
  lastTickX_ = downPos.x;
}

void HeadNode::Calculate() { dir.z = std::sin(angle); }

int HeadNode::TakeSteerTicks() {
  // Frame times that add up to a whole tick count as one (1/120 + 1/120 is not exactly 1/60).
  constexpr double kSlack = 1e-6;
  steerClock_ += engine::Time::DeltaTime();
  int ticks = 0;
  while (steerClock_ + kSlack >= kSteerTick && ticks < kMaxSteerTicksPerFrame) {
    steerClock_ -= kSteerTick;
    ++ticks;
  }
  if (steerClock_ + kSlack >= kSteerTick) steerClock_ = 0.0;
  if (steerClock_ < 0.0) steerClock_ = 0.0;
  return ticks;
}

bool HeadNode::SteerTick(float x, const glm::vec3& pointer) {
  const float dead = deadZone * static_cast<float>(engine::Screen::Width());
  // With no dead zone only an x exactly on the reference is left alone.
  if (std::fabs(x - downPos.x) <= dead) return false;
  if (x > downPos.x) {
    const float candidate = angle + addValue;
    if (candidate >= kMaxAngle) return false;  // refused; the reference x stays where it was
    angle = candidate;
  } else {
    const float candidate = angle - addValue;
    if (candidate <= -kMaxAngle) return false;
    angle = candidate;
  }
  downPos = glm::vec3(x, pointer.y, pointer.z);
  return true;
}

void HeadNode::GameUpdate() {
  // The heading turned in this update moves the head only from the next one.
  Calculate();
  GetTransform().Translate(dir * engine::Time::DeltaTime() * moveSpeed, engine::Space::Self);
  const int ticks = TakeSteerTicks();

  // A release and a press in the same frame leave the pointer held: the press is handled last.
  if (engine::Input::GetMouseButtonUp(0)) {
    isClickDown_ = false;
    isChangeAngle_ = false;
  }
  if (engine::Input::GetMouseButtonDown(0)) {
    isClickDown_ = true;
    // The position at the press itself: a drag begun in the press's frame steers from there,
    // so a slow frame rate, which gathers the press and the drag's start into one frame, turns
    // as far as a fast one.
    downPos = engine::Input::PressPosition();
    lastTickX_ = downPos.x;
  }
  if (!isClickDown_) return;

  const glm::vec3 p = engine::Input::MousePosition();
  isChangeAngle_ = false;
  // A frame that holds several ticks (a slow frame rate) replays the pointer's way across it;
  // the last tick reads the pointer where it is now, exactly.
  for (int i = 1; i <= ticks; ++i) {
    const float x = i == ticks ? p.x : lastTickX_ + (p.x - lastTickX_) * static_cast<float>(i) / static_cast<float>(ticks);
    if (SteerTick(x, p)) isChangeAngle_ = true;
  }
  if (ticks > 0) lastTickX_ = p.x;
}

EMBER_REGISTER(HeadNode) {
  engine::reflect::Register<HeadNode, engine::Component>("HeadNode", "HeadNode")
      .Field("moveSpeed", &HeadNode::moveSpeed)
      .Field("dir", &HeadNode::dir)
      .Field("angle", &HeadNode::angle)
      .Field("addValue", &HeadNode::addValue)
      .Field("deadZone", &HeadNode::deadZone);
}
