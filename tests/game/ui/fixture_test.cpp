// The test world itself: the UI root stays put with its camera behind it, and the panels are built.
#include "UiWorld.h"

namespace {

TEST(UiWorld, TheUiRootStaysAndItsCameraStandsBehindIt) {
  uiworld::UiWorld w;
  const glm::vec3 before = w.uiRoot->GetTransform().Position();
  w.Tick(5);
  EXPECT_EQ(w.uiRoot->GetTransform().Position(), before);
  const engine::Transform& cam = w.uiCamera->GetTransform();
  EXPECT_EQ(cam.Position(), before - glm::vec3(0.0f, 0.0f, w.uiRoot->GetComponent<engine::Canvas>()->planeDistance));
  EXPECT_NEAR(cam.LossyScale().x, 1.0f, 1e-5f);
  EXPECT_EQ(ORVEX::UIFramework::UI::UICamera(), w.uiCamera);
  // A point at the canvas centre lands at the screen centre through that camera.
  const glm::vec3 p = w.uiCamera->WorldToScreenPoint(w.uiRoot->GetTransform().Position());
  EXPECT_NEAR(p.x, 540.0f, 0.5f);
  EXPECT_NEAR(p.y, 960.0f, 0.5f);
  EXPECT_EQ(ORVEX::UIFramework::UIManager::Instance().Count(), 4u);
  w.ExpectNoErrors();
}

}  // namespace
