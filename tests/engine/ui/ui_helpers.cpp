// The UI test fixture.
#include "ui_helpers.h"

namespace uitest {

using namespace engine;

// Sets up a clean pointer state, a 1080x1920 screen and the same 1/60 s frame that Frame passes to
// Tick, then builds nodes in the world and queues pointer events ahead of a frame.
UiTest::UiTest() {
  Input::Reset();
  Screen::SetSize(1080, 1920);
  world.SetFixedFrameTime(1.0f / 60.0f);
}

UiTest::~UiTest() {
  // Input and Screen are static and outlive the fixture, so without this the next test would start
  // with leftover input and the portrait size set here.
  Input::Reset();
  Screen::SetSize(540, 960);
}

Canvas* UiTest::MakeCanvas(const std::string& name, int sortingOrder) {
  SceneObject* o = world.CreateObject(name);
  auto* c = o->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

SceneObject* UiTest::Node(SceneObject* parent, const std::string& name, const NodeSpec& spec) {
  // A null parent is allowed and leaves the node without a parent transform.
  SceneObject* o = world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = spec.anchorMin;
  rt->anchorMax = spec.anchorMax;
  rt->pivot = spec.pivot;
  rt->sizeDelta = spec.size;
  rt->SetAnchoredPosition(spec.pos);
  return o;
}

Image* UiTest::ImageNode(SceneObject* parent, const std::string& name, const NodeSpec& spec) {
  return Node(parent, name, spec)->AddComponent<Image>();
}

void UiTest::Down(const glm::vec2& px) {
  Input::Push({InputEvent::Type::PointerDown, px});
  Frame();
}
void UiTest::Up(const glm::vec2& px) {
  Input::Push({InputEvent::Type::PointerUp, px});
  Frame();
}
void UiTest::MoveTo(const glm::vec2& px) {
  Input::Push({InputEvent::Type::PointerMove, px});
  Frame();
}

}  // namespace uitest
