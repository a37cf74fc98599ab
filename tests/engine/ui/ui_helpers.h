// Shared fixture of the UI tests: a world on a fixed frame time, a portrait screen, and helpers
// that build canvases and nodes and feed the pointer.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

struct NodeSpec {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 pos{0.0f};
  glm::vec2 size{100.0f};
};

class UiTest : public ::testing::Test {
 protected:
  UiTest();
  ~UiTest() override;

  engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
  // A node with a RectTransform set from `spec` under `parent`.
  engine::SceneObject* Node(engine::SceneObject* parent, const std::string& name, const NodeSpec& spec = {});
  // A node with an Image filling it.
  engine::Image* ImageNode(engine::SceneObject* parent, const std::string& name, const NodeSpec& spec = {});

  // One frame with the given pointer event queued before it.
  void Down(const glm::vec2& px);
  void Up(const glm::vec2& px);
  void MoveTo(const glm::vec2& px);
  void Tap(const glm::vec2& px) {
    Down(px);
    Up(px);
  }
  void Frame() { world.Tick(1.0f / 60.0f); }

  engine::World world;
};

// The screen pixel at a canvas point of a 1080x1920 screen with scale 1 (centre origin).
inline glm::vec2 Px(float x, float y) { return {540.0f + x, 960.0f + y}; }

}  // namespace uitest
