// Shared set-up of the render component tests: a world with a fixed frame time, a known screen
// size and the motion setting restored afterwards.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/components/Camera.h"

namespace rendertest {

class RenderTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  void SetUp() override {
    engine::Screen::SetSize(540, 960);
    engine::Camera::reducedMotion = false;
    engine::Random::Seed(1234);
    world.SetFixedFrameTime(kFrame);
  }
  void TearDown() override { engine::Camera::reducedMotion = false; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kFrame);
  }
  // A camera object at `pos` looking along `forward`, tagged as the main camera.
  engine::Camera* MakeCamera(const glm::vec3& pos, const glm::vec3& forward, const char* name = "Camera") {
    engine::SceneObject* o = world.CreateObject(name);
    o->SetTag("MainCamera");
    o->GetTransform().SetPosition(pos);
    o->GetTransform().SetForward(forward);
    return o->AddComponent<engine::Camera>();
  }
  engine::World world;
};

}  // namespace rendertest
