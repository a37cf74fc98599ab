// Canvas scaling, anchors and the anchored position against the transform, corners through
// rotation and scale, the camera-space mapping, safe areas and lookup by path.
#include <cmath>

#include "engine/render/components/Camera.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiLayout.h"
#include "ui_helpers.h"

using namespace engine;
using uitest::NodeSpec;

namespace {

class LayoutTest : public uitest::UiTest {};

void ExpectVec2(const glm::vec2& got, const glm::vec2& want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

struct ScaleCase {
  int w, h;
  float match;
  float scale;
  glm::vec2 root;
};

TEST_F(LayoutTest, CanvasScaleFollowsTheScreenInLogSpace) {
  const float wide = std::sqrt((1536.0f / 1080.0f) * (2048.0f / 1920.0f));
  const ScaleCase cases[] = {
      {540, 960, 0.5f, 0.5f, {1080, 1920}},
      {1080, 1920, 0.5f, 1.0f, {1080, 1920}},
      {1536, 2048, 0.5f, wide, {1536 / wide, 2048 / wide}},
      {1536, 2048, 0.0f, 1536.0f / 1080.0f, {1080, 2048 / (1536.0f / 1080.0f)}},
      {1536, 2048, 1.0f, 2048.0f / 1920.0f, {1536 / (2048.0f / 1920.0f), 1920}},
  };
  Canvas* canvas = MakeCanvas();
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
    ExpectVec2(canvas->RootSize(), c.root, 1e-2f);
    ExpectVec2(canvas->GetComponent<RectTransform>()->Rect().size, c.root, 1e-2f);
    // The root rect covers the whole screen.
    glm::vec2 corners[4];
    canvas->GetComponent<RectTransform>()->GetScreenCorners(corners);
    ExpectVec2(corners[0], {0, 0}, 1e-2f);
    ExpectVec2(corners[2], {static_cast<float>(c.w), static_cast<float>(c.h)}, 1e-2f);
  }
  EXPECT_NEAR(wide, 1.23168f, 1e-4f);
}

struct AnchorCase {
  const char* what;
  NodeSpec spec;
  glm::vec2 local;  // expected local x, y in a 1080x1920 root
  glm::vec2 size;
};

TEST_F(LayoutTest, AnchoredPositionPlacesTheLocalPosition) {
  const AnchorCase cases[] = {
      {"centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}}, {10, 20}, {100, 50}},
      {"top centre, pivot at top", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {300, 80}}, {0, 910}, {300, 80}},
      {"lower left", {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {10, 10}}, {-520, -930}, {10, 10}},
      {"right edge, pivot right", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {40, 40}}, {530, 0}, {40, 40}},
      {"stretched, pivot centre", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-100, -200}}, {5, 0}, {980, 1720}},
      // Stretched with a corner pivot: the reference point moves to that corner of the anchors.
      {"stretched, pivot lower left", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, {-540, -960}, {1080, 1920}},
      {"bottom strip", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 200}}, {0, -920}, {1080, 200}},
  };
  Canvas* canvas = MakeCanvas();
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* o = Node(&canvas->GameObject(), c.what, c.spec);
    auto* rt = o->GetComponent<RectTransform>();
    ExpectVec2(glm::vec2(o->GetTransform().LocalPosition()), c.local);
    ExpectVec2(rt->Rect().size, c.size);
    ExpectVec2(rt->Rect().min, -c.spec.pivot * c.size);
    ExpectVec2(rt->AnchoredPosition(), c.spec.pos);
  }
}

TEST_F(LayoutTest, MovingTheTransformMovesTheAnchoredPosition) {
  Canvas* canvas = MakeCanvas();
  SceneObject* panel = Node(&canvas->GameObject(), "Setting", {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 400}});
  SceneObject* toggle = Node(panel, "Vibration", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {120, 60}});
  auto* rt = toggle->GetComponent<RectTransform>();
  // The panel's rect spans local y -400..0 below its top-left pivot; the toggle hangs from the top.
  ExpectVec2(glm::vec2(toggle->GetTransform().LocalPosition()), {100, -20});

  // A local-position tween (the toggle sliding out to local y -80) and the layout pass agree.
  glm::vec3 p = toggle->GetTransform().LocalPosition();
  toggle->GetTransform().SetLocalPosition({p.x, -80.0f, p.z});
  Frame();
  EXPECT_FLOAT_EQ(toggle->GetTransform().LocalPosition().y, -80.0f);
  ExpectVec2(rt->AnchoredPosition(), {0, -80});

  // Setting the anchored position moves the transform at once.
  rt->SetAnchoredPosition({10, -150});
  ExpectVec2(glm::vec2(toggle->GetTransform().LocalPosition()), {110, -150});
  // A direct write to the field is picked up by the next layout.
  rt->anchoredPosition = {0, -60};
  Frame();
  ExpectVec2(glm::vec2(toggle->GetTransform().LocalPosition()), {100, -60});
  // z is left alone.
  toggle->GetTransform().SetLocalPosition({100, -60, 3});
  Frame();
  EXPECT_FLOAT_EQ(toggle->GetTransform().LocalPosition().z, 3.0f);
}

TEST_F(LayoutTest, ResizeKeepsAnchoredPositionsAndMovesTransforms) {
  Canvas* canvas = MakeCanvas();
  SceneObject* top = Node(&canvas->GameObject(), "Top", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {300, 100}});
  SceneObject* corner = Node(&canvas->GameObject(), "Corner", {{1, 0}, {1, 0}, {1, 0}, {-20, 30}, {80, 80}});
  SceneObject* slid = Node(top, "Slid", {{0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, 0}, {50, 50}});
  slid->GetTransform().SetLocalPosition({0, -80, 0});  // moved by a tween before the resize
  Frame();
  ExpectVec2(slid->GetComponent<RectTransform>()->AnchoredPosition(), {0, 20});

  Screen::SetSize(1080, 2400);  // a taller phone
  Frame();
  const glm::vec2 root = canvas->RootSize();
  ASSERT_GT(root.y, 1920.0f);
  ExpectVec2(top->GetComponent<RectTransform>()->anchoredPosition, {0, -50});
  ExpectVec2(glm::vec2(top->GetTransform().LocalPosition()), {0, 0.5f * root.y - 50});
  ExpectVec2(corner->GetComponent<RectTransform>()->anchoredPosition, {-20, 30});
  ExpectVec2(glm::vec2(corner->GetTransform().LocalPosition()), {0.5f * root.x - 20, -0.5f * root.y + 30});
  // The slid child keeps its place in its parent, whose size did not change.
  ExpectVec2(glm::vec2(slid->GetTransform().LocalPosition()), {0, -80});
  // On screen the top node still sits 50 reference pixels under the top edge.
  glm::vec2 c[4];
  top->GetComponent<RectTransform>()->GetScreenCorners(c);
  EXPECT_NEAR(c[1].y, 2400.0f - 50.0f * canvas->ScaleFactor(), 1e-2f);
}

TEST_F(LayoutTest, CornersFollowRotationAndScale) {
  Canvas* canvas = MakeCanvas();
  SceneObject* holder = Node(&canvas->GameObject(), "Holder", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {10, 10}});
  SceneObject* node = Node(holder, "Node", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
  auto* rt = node->GetComponent<RectTransform>();

  glm::vec2 s[4];
  rt->GetScreenCorners(s);
  ExpectVec2(s[0], uitest::Px(0, -50));
  ExpectVec2(s[2], uitest::Px(200, 50));

  // Turned half way round: each corner lands where the opposite one was.
  node->GetTransform().SetLocalEulerAngles({0, 0, 180});
  rt->GetScreenCorners(s);
  ExpectVec2(s[0], uitest::Px(200, 50));
  ExpectVec2(s[1], uitest::Px(200, -50));
  ExpectVec2(s[2], uitest::Px(0, -50));
  glm::vec3 w[4];
  rt->GetWorldCorners(w);
  const glm::vec3 rootPos = canvas->GetTransform().Position();
  EXPECT_NEAR(w[0].x - rootPos.x, 2.0f, 1e-4f);  // 200 reference pixels = 2 world units
  EXPECT_NEAR(w[0].y - rootPos.y, 0.5f, 1e-4f);

  // A scaled parent shrinks the rect around the parent's origin.
  node->GetTransform().SetLocalEulerAngles({0, 0, 0});
  holder->GetTransform().SetLocalScale(glm::vec3(0.8f));
  rt->GetScreenCorners(s);
  ExpectVec2(s[0], uitest::Px(20, -40));
  ExpectVec2(s[2], uitest::Px(180, 40));
  rt->GetWorldCorners(w);
  EXPECT_NEAR(w[2].x - w[0].x, 1.6f, 1e-4f);

  // A half-size screen halves the pixels.
  Screen::SetSize(540, 960);
  rt->GetScreenCorners(s);
  ExpectVec2(s[0], {270 + 10, 480 - 20});
  EXPECT_TRUE(rt->ContainsScreenPoint({270 + 50, 480}));
  EXPECT_FALSE(rt->ContainsScreenPoint({270 + 95, 480}));
}

TEST_F(LayoutTest, CameraCanvasSitsInFrontOfItsCamera) {
  SceneObject* camObj = world.CreateObject("Camera");
  auto* cam = camObj->AddComponent<Camera>();
  camObj->GetTransform().SetPosition({3, 4, -5});
  camObj->GetTransform().SetEulerAngles({20, 30, 0});
  Canvas* canvas = MakeCanvas();
  canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 12.0f;
  SceneObject* coin = Node(&canvas->GameObject(), "Coin", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, -200}, {50, 50}});
  Frame();

  const Transform& ct = camObj->GetTransform();
  const Transform& root = canvas->GetTransform();
  const glm::vec3 expectedRoot = ct.Position() + ct.Forward() * 12.0f;
  EXPECT_NEAR(glm::length(root.Position() - expectedRoot), 0.0f, 1e-4f);
  EXPECT_NEAR(root.LossyScale().x, 0.01f, 1e-6f);
  // The coin is 3 units right and 2 down of the plane's centre, in the camera's axes.
  const glm::vec3 coinWorld = coin->GetTransform().Position();
  EXPECT_NEAR(glm::length(coinWorld - (expectedRoot + ct.Right() * 3.0f - ct.Up() * 2.0f)), 0.0f, 1e-4f);
  // World and screen convert both ways through the canvas mapping.
  ExpectVec2(canvas->WorldToScreen(coinWorld), uitest::Px(300, -200));
  EXPECT_NEAR(glm::length(canvas->ScreenToWorld(uitest::Px(300, -200)) - coinWorld), 0.0f, 1e-4f);
  ExpectVec2(coin->GetComponent<RectTransform>()->ScreenCenter(), uitest::Px(300, -200));

  // Moving the camera carries the canvas along on the next layout.
  camObj->GetTransform().SetPosition({0, 0, 0});
  Frame();
  EXPECT_NEAR(glm::length(root.Position() - ct.Forward() * 12.0f), 0.0f, 1e-4f);
}

TEST_F(LayoutTest, OverlayCanvasUsesAnImplicitCameraAtTheOrigin) {
  Canvas* canvas = MakeCanvas();
  canvas->planeDistance = 10.0f;
  SceneObject* a = Node(&canvas->GameObject(), "A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, 400}, {10, 10}});
  Frame();
  const glm::vec3 w = a->GetTransform().Position();
  EXPECT_NEAR(w.x, -2.0f, 1e-5f);
  EXPECT_NEAR(w.y, 4.0f, 1e-5f);
  EXPECT_NEAR(w.z, 10.0f, 1e-5f);
  // A coin flying between UI world positions is drawn where the mapping puts it.
  SceneObject* coin = Node(&canvas->GameObject(), "Coin", {});
  coin->GetTransform().SetPosition(canvas->ScreenToWorld(uitest::Px(-200, 400)));
  ExpectVec2(coin->GetComponent<RectTransform>()->ScreenCenter(), uitest::Px(-200, 400));
  ExpectVec2(coin->GetComponent<RectTransform>()->AnchoredPosition(), {-200, 400});
}

TEST_F(LayoutTest, SafeAreaFitterStretchesOverTheSafeRect) {
  Canvas* canvas = MakeCanvas();
  SceneObject* safe = Node(&canvas->GameObject(), "Safe", {});
  auto* fitter = safe->AddComponent<SafeAreaFitter>();
  SceneObject* header = Node(safe, "Header", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
  SafeArea::Set(/*top*/ 120, /*bottom*/ 60, /*left*/ 0, /*right*/ 0);
  Frame();
  glm::vec2 c[4];
  safe->GetComponent<RectTransform>()->GetScreenCorners(c);
  ExpectVec2(c[0], {0, 60});
  ExpectVec2(c[2], {1080, 1920 - 120});
  header->GetComponent<RectTransform>()->GetScreenCorners(c);
  EXPECT_NEAR(c[1].y, 1800.0f, 1e-2f);  // the header hangs under the notch

  fitter->fitBottom = false;  // a bar that should reach the bottom edge
  Frame();
  safe->GetComponent<RectTransform>()->GetScreenCorners(c);
  ExpectVec2(c[0], {0, 0});
}

TEST_F(LayoutTest, ScreenCenterOfFindsNodesByPath) {
  Canvas* canvas = MakeCanvas("UIRoot");
  SceneObject* setting = Node(&canvas->GameObject(), "Setting", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 200}});
  Node(setting, "SettingBtn", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  const auto c = ui::ScreenCenterOf(world, "UIRoot", "Setting/SettingBtn");
  ASSERT_TRUE(c.has_value());
  ExpectVec2(*c, {1080 - 20 - 100, 1920 - 20 - 100});
  const auto same = ui::ScreenCenterOf(world, "", "UIRoot/Setting/SettingBtn");
  ASSERT_TRUE(same.has_value());
  ExpectVec2(*same, *c);
  EXPECT_FALSE(ui::ScreenCenterOf(world, "UIRoot", "Setting/Missing").has_value());
  EXPECT_FALSE(ui::ScreenCenterOf(world, "Nope", "Setting/SettingBtn").has_value());
  setting->SetActive(false);
  EXPECT_FALSE(ui::ScreenCenterOf(world, "UIRoot", "Setting/SettingBtn").has_value());
}

}  // namespace
