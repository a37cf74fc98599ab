// The drawables handed to the renderer: order, quads, colours with group alpha, text data and
// letter effects, and the render-list form.
#include <string>
#include <vector>

#include "engine/render/backend/RenderList.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/UiDraw.h"
#include "ui_helpers.h"

using namespace engine;
using uitest::NodeSpec;
using uitest::Px;

namespace {

// Builds small canvases and checks what the renderer would be handed for them. Nodes go into the
// fixture's world, then CollectDrawables or ForEachDrawable walks that world and yields flat
// records in draw order, while AppendToRenderList turns the same scene into quads, texts and
// per-letter effects. Expected pixels come from reference units times the canvas scale, so each
// test depends on the screen size in force when it collects.
class DrawTest : public uitest::UiTest {};

std::vector<std::string> Names(const std::vector<ui::UiDrawable>& ds) {
  std::vector<std::string> out;
  for (const auto& d : ds) out.push_back(d.object->Name());
  return out;
}

TEST_F(DrawTest, DrawablesComeInCanvasThenHierarchyOrder) {
  // Hud is created first but sorts above Back, so creation order alone would give the wrong
  // sequence.
  Canvas* hud = MakeCanvas("Hud", 1);
  Canvas* back = MakeCanvas("Back", 0);
  SceneObject* panel = &ImageNode(&hud->GameObject(), "Panel", {})->GameObject();
  // As a child of Panel it must come after its parent yet before Late, Panel's next sibling: the
  // walk is depth first.
  ImageNode(panel, "PanelIcon", {});
  ImageNode(&hud->GameObject(), "Late", {});
  ImageNode(&back->GameObject(), "Backdrop", {});
  // This node and the next two must yield nothing: one is inactive, one has zero alpha, one has
  // its component disabled.
  ImageNode(&hud->GameObject(), "Hidden", {})->GameObject().SetActive(false);
  ImageNode(&hud->GameObject(), "Clear", {})->color.a = 0.0f;
  ImageNode(&hud->GameObject(), "Off", {})->SetEnabled(false);

  std::vector<ui::UiDrawable> ds;
  ui::CollectDrawables(world, ds);
  EXPECT_EQ(Names(ds), (std::vector<std::string>{"Backdrop", "Panel", "PanelIcon", "Late"}));
  // The order number runs on across canvases instead of restarting at each one.
  for (size_t i = 0; i < ds.size(); ++i) EXPECT_EQ(ds[i].order, static_cast<int>(i));
  EXPECT_EQ(ds[0].sortingOrder, 0);
  EXPECT_EQ(ds[1].sortingOrder, 1);

  // The callback form visits the same sequence.
  std::vector<std::string> seen;
  ui::ForEachDrawable(world, [&seen](const ui::UiDrawable& d) { seen.push_back(d.object->Name()); });
  EXPECT_EQ(seen, Names(ds));
}

TEST_F(DrawTest, QuadsColoursAndTextOnAHalfSizeScreen) {
  // Half of the 1080x1920 reference in both directions, so the canvas scale is 0.5: the 400x300
  // panel becomes 200x150 pixels and its radius of 40 becomes 20.
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  SceneObject* panel = Node(&canvas->GameObject(), "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 200}, {400, 300}});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* bg = panel->AddComponent<Image>();
  bg->shape = ImageShape::RoundedRect;
  bg->cornerRadius = 40.0f;
  bg->color = {1, 0, 0, 0.8f};
  // Full-stretch anchors with no size delta give the label the panel's own rect, hence the shared
  // centre checked below.
  SceneObject* label = Node(panel, "Title", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  label->GetTransform().SetLocalEulerAngles({0, 0, 90});
  Text* text = label->AddComponent<Text>();
  text->text = "LEVEL 3";
  text->fontSize = 60.0f;
  text->alignment = TextAlignment::UpperRight;

  std::vector<ui::UiDrawable> ds;
  ui::CollectDrawables(world, ds);
  ASSERT_EQ(ds.size(), 2u);
  const ui::UiDrawable& q = ds[0];
  EXPECT_EQ(q.kind, ui::UiDrawableKind::Image);
  EXPECT_EQ(q.shape, ImageShape::RoundedRect);
  EXPECT_NEAR(q.cornerRadiusPx, 20.0f, 1e-4f);
  EXPECT_NEAR(q.center.x, 270 + 50, 1e-3f);
  EXPECT_NEAR(q.center.y, 480 + 100, 1e-3f);
  EXPECT_NEAR(q.size.x, 200, 1e-3f);
  EXPECT_NEAR(q.size.y, 150, 1e-3f);
  EXPECT_NEAR(q.corners[0].x, 270 + 50 - 100, 1e-3f);
  EXPECT_NEAR(q.color.a, 0.4f, 1e-6f);  // own alpha times the group's

  const ui::UiDrawable& t = ds[1];
  EXPECT_EQ(t.kind, ui::UiDrawableKind::Text);
  EXPECT_EQ(t.text, "LEVEL 3");
  EXPECT_EQ(t.font, Text::kDefaultFont);
  EXPECT_NEAR(t.pixelSize, 30.0f, 1e-4f);
  EXPECT_EQ(t.halign, HAlign::Right);
  EXPECT_EQ(t.valign, VAlign::Top);
  EXPECT_NEAR(t.rotationDeg, 90.0f, 1e-3f);
  // The group sits on the parent, so its 0.5 reaches the label as well.
  EXPECT_NEAR(t.color.a, 0.5f, 1e-6f);
  EXPECT_NEAR(t.center.x, q.center.x, 1e-3f);

  // A scaled node draws its text larger.
  label->GetTransform().SetLocalEulerAngles({0, 0, 0});
  label->GetTransform().SetLocalScale(glm::vec3(2.0f));
  // The vector is refilled, not appended to, so index 1 is the label again.
  ui::CollectDrawables(world, ds);
  // Font size 60 times canvas scale 0.5 times node scale 2 gives 60 pixels.
  EXPECT_NEAR(ds[1].pixelSize, 60.0f, 1e-4f);
  EXPECT_NEAR(ds[1].pixelScale, 1.0f, 1e-5f);
}

TEST_F(DrawTest, RenderListGetsQuadsTextsAndLetterEffects) {
  Canvas* canvas = MakeCanvas();
  Image* coin = ImageNode(&canvas->GameObject(), "Coin", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
  coin->shape = ImageShape::Coin;
  ImageNode(&canvas->GameObject(), "Hand", {})->shape = ImageShape::Hand;
  ImageNode(&canvas->GameObject(), "Custom", {})->shape = ImageShape::Custom;  // drawn by game code
  SceneObject* tip = Node(&canvas->GameObject(), "Tip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {600, 100}});
  tip->AddComponent<Text>();
  auto* anim = tip->AddComponent<AnimatedText>();
  anim->ShowText("<bounce>GO</bounce>!");
  anim->SetElapsed(0.05f);

  RenderList list;
  // The last argument is the order given to the first drawable.
  ui::AppendToRenderList(world, list, 100);
  ASSERT_EQ(list.uiQuads.size(), 2u);
  EXPECT_EQ(list.uiQuads[0].shape, UIShape::Coin);
  EXPECT_EQ(list.uiQuads[1].shape, UIShape::Hand);
  EXPECT_EQ(list.uiQuads[0].order, 100);
  EXPECT_EQ(list.uiQuads[0].center, Px(0, 0));
  ASSERT_EQ(list.uiTexts.size(), 1u);
  const UIText& t = list.uiTexts[0];
  EXPECT_EQ(list.Text(t), "GO!");
  // The text position is the box's lower-left corner: centre (0, -300) less half of 600x100.
  EXPECT_EQ(t.position, Px(-300, -350));
  EXPECT_EQ(t.boxSize, glm::vec2(600, 100));
  // One effect per visible letter, tags excluded; fxFirst indexes the list's shared letterFx
  // array. The third, "!", lies outside the bounce tag and stays still.
  ASSERT_EQ(t.fxCount, 3u);
  EXPECT_GT(list.letterFx[t.fxFirst].offsetPx.y, 0.0f);
  EXPECT_EQ(list.letterFx[t.fxFirst + 2].offsetPx.y, 0.0f);
  EXPECT_EQ(list.letterFx[t.fxFirst].offsetPx.y, anim->GetComponent<Text>()->LetterOffsets()[0].y);
}

}  // namespace
