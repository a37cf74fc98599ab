// Screen and world points as points of the UI root's rect, and the component shortcut of panels.
#include <gtest/gtest.h>

#include "../ui/UiWorld.h"
#include "game/ui/panels/PlayPanel.h"

using uiworld::Options;
using uiworld::UiWorld;

namespace {

// Checks conversions from screen pixels and world points to points of the UI root's rect, whose
// origin is its centre. Options choose the screen size and whether a main camera exists, and a
// UiWorld built from them supplies the canvas. The last tests cover component lookup through a
// panel and the failure without a camera.
Options Screen(int w, int h) {
  Options o;
  o.width = w;
  o.height = h;
  o.withCamera = true;
  return o;
}

TEST(ScreenToUGUI, TheCentreIsTheOriginAndTheCornerHalfTheCanvas) {
  UiWorld w(Screen(1080, 1920));
  const glm::vec2 canvas = ORVEX::UIFramework::UI::Rect()->Rect().size;
  EXPECT_EQ(canvas, glm::vec2(1080.0f, 1920.0f));
  // The z of 7 has no effect.
  EXPECT_EQ(Extend::ScreenToUGUI({540.0f, 960.0f, 7.0f}), glm::vec2(0.0f));
  EXPECT_EQ(Extend::ScreenToUGUI({0.0f, 0.0f, 0.0f}), -0.5f * canvas);
}

TEST(ScreenToUGUI, AnOddWidthIsHalvedInWholePixelsUnlikeTheWorldConversion) {
  UiWorld w(Screen(1081, 1920));
  // 1081 / 2 is 540 in whole pixels, so x = 540 gives exactly 0.
  EXPECT_EQ(Extend::ScreenToUGUI({540.0f, 960.0f, 0.0f}).x, 0.0f);
  engine::Camera* main = w.camera->GetComponent<engine::Camera>();
  const glm::vec3 world = main->ScreenPointToRay(glm::vec2(540.0f, 960.0f)).GetPoint(20.0f);
  const glm::vec2 ui = Extend::WorldToUGUI(world);
  EXPECT_LT(ui.x, 0.0f);
  // Here the true centre is 540.5, so 540 lies half a pixel left of it.
  EXPECT_NEAR(ui.x, -0.5f, 0.01f);  // half a pixel of a canvas about as wide as the screen
  EXPECT_NEAR(ui.y, 0.0f, 0.01f);
}

TEST(CanvasConversions, GetComponentOfAPanelReadsItsLayoutCopy) {
  UiWorld w;
  auto* play = w.Panel<ORVEX::UIFramework::PlayPanel>();
  EXPECT_EQ(Extend::GetComponent<engine::RectTransform>(play), play->gameObject()->GetComponent<engine::RectTransform>());
  EXPECT_EQ(Extend::GetComponent<engine::Canvas>(play), nullptr);
}

TEST(CanvasConversions, WithoutAMainCameraTheWorldConversionFails) {
  // The default options leave out the camera.
  UiWorld w;
  EXPECT_THROW(Extend::WorldToUGUI(glm::vec3(0.0f)), std::runtime_error);
}

}  // namespace
