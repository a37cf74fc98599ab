// Hit-testing order, selection before the frame's game code, clicks, listeners, press tint and
// touches.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiLayout.h"
#include "ui_helpers.h"

using namespace engine;
using uitest::NodeSpec;
using uitest::Px;

namespace {

class EventsTest : public uitest::UiTest {
 protected:
  EventsTest() : events(world) {}
  EventSystem events;
};

// A square of `size` reference pixels centred at (x, y) from the parent's centre.
NodeSpec Square(float x, float y, float size = 200) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {size, size}}; }

const char* HitName(World& w, const glm::vec2& px) {
  const ui::RaycastHit h = ui::Raycast(w, px);
  return h ? h.graphic->GameObject().Name().c_str() : "none";
}

TEST_F(EventsTest, HitTestingFollowsDrawOrderAndSkipsWhatCannotBeHit) {
  Canvas* canvas = MakeCanvas();
  SceneObject* root = &canvas->GameObject();
  Image* a = ImageNode(root, "A", Square(0, 0));
  SceneObject* group = Node(root, "Group", Square(0, 0));
  Image* b = ImageNode(group, "B", Square(50, 0));
  EXPECT_STREQ(HitName(world, Px(20, 0)), "B");      // the later sibling's subtree is on top
  EXPECT_STREQ(HitName(world, Px(-90, 0)), "A");     // only A reaches there
  EXPECT_STREQ(HitName(world, Px(400, 400)), "none");

  group->GetTransform().SetAsFirstSibling();
  EXPECT_STREQ(HitName(world, Px(20, 0)), "A");
  group->GetTransform().SetAsLastSibling();

  group->SetActive(false);  // an inactive parent hides its children from hits
  EXPECT_STREQ(HitName(world, Px(20, 0)), "A");
  EXPECT_STREQ(HitName(world, Px(140, 0)), "none");
  group->SetActive(true);

  b->raycastTarget = false;  // transparent to hits: the press falls through to A
  EXPECT_STREQ(HitName(world, Px(20, 0)), "A");
  b->raycastTarget = true;
  b->SetEnabled(false);
  EXPECT_STREQ(HitName(world, Px(20, 0)), "A");
  b->SetEnabled(true);

  // A child is hit before its parent.
  ImageNode(&a->GameObject(), "AChild", Square(-80, 0, 30));
  EXPECT_STREQ(HitName(world, Px(-80, 0)), "AChild");

  // A group that lets hits through hides its whole subtree from hits.
  auto* cg = group->AddComponent<CanvasGroup>();
  cg->blocksRaycasts = false;
  EXPECT_STREQ(HitName(world, Px(20, 0)), "A");
}

TEST_F(EventsTest, HigherSortingCanvasIsHitFirst) {
  Canvas* top = MakeCanvas("Top", 5);
  Canvas* bottom = MakeCanvas("Bottom", 0);  // created later but sorted below
  ImageNode(&top->GameObject(), "OnTop", Square(0, 0));
  ImageNode(&bottom->GameObject(), "Below", Square(0, 0));
  EXPECT_STREQ(HitName(world, Px(0, 0)), "OnTop");
  top->sortingOrder = -1;
  EXPECT_STREQ(HitName(world, Px(0, 0)), "Below");
  bottom->GameObject().SetActive(false);
  EXPECT_STREQ(HitName(world, Px(0, 0)), "OnTop");
}

// Records what the event system had selected when its frame hook ran.
struct SelectionProbe : Component {
  std::vector<std::string> seen;

 protected:
  void OnFrame() override {
    SceneObject* s = EventSystem::Current() ? EventSystem::Current()->currentSelectedGameObject() : nullptr;
    const bool fresh = Input::GetMouseButtonDown(0);
    seen.push_back(std::string(fresh ? "down:" : "frame:") + (s ? s->Name() : "none"));
  }
};

TEST_F(EventsTest, APressSelectsTheButtonBeforeTheFrameHooksRun) {
  Canvas* canvas = MakeCanvas();
  Image* img = ImageNode(&canvas->GameObject(), "PlayBtn", Square(0, 0));
  img->GameObject().AddComponent<Button>();
  Image* label = ImageNode(&img->GameObject(), "Icon", Square(0, 0, 50));  // a child graphic
  auto* probe = world.CreateObject("Game")->AddComponent<SelectionProbe>();
  Frame();
  EXPECT_EQ(EventSystem::Current(), &events);

  Down(Px(0, 0));  // on the icon: the button above it takes the press
  ASSERT_EQ(probe->seen.size(), 2u);
  EXPECT_EQ(probe->seen[1], "down:PlayBtn");
  EXPECT_TRUE(events.IsPointerOverGameObject());
  EXPECT_EQ(events.PressedButton(), img->GameObject().GetComponent<Button>());
  Up(Px(0, 0));
  EXPECT_EQ(events.currentSelectedGameObject(), &img->GameObject());  // selection stays after release

  Down(Px(400, 600));  // empty screen
  EXPECT_EQ(probe->seen.back(), "down:none");
  EXPECT_FALSE(events.IsPointerOverGameObject());
  Up(Px(400, 600));

  events.SetSelectedGameObject(&img->GameObject());
  ImageNode(&canvas->GameObject(), "Backdrop", Square(300, 300));  // a graphic with no button
  Down(Px(300, 300));
  EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
  EXPECT_TRUE(events.IsPointerOverGameObject());
  Up(Px(300, 300));
  (void)label;
}

class ClickTest : public EventsTest {
 protected:
  ClickTest() {
    Canvas* canvas = MakeCanvas();
    a = ImageNode(&canvas->GameObject(), "A", Square(-200, 0))->GameObject().AddComponent<Button>();
    b = ImageNode(&canvas->GameObject(), "B", Square(200, 0))->GameObject().AddComponent<Button>();
    a->AddListener([this] { clicks.push_back("A"); });
    b->AddListener([this] { clicks.push_back("B"); });
  }
  Button* a = nullptr;
  Button* b = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ClickTest, AClickNeedsPressAndReleaseOnTheSameButton) {
  Down(Px(-200, 0));
  Up(Px(200, 0));  // released over B
  EXPECT_TRUE(clicks.empty());

  Down(Px(-200, 0));
  EXPECT_TRUE(clicks.empty());  // nothing on the press itself
  Up(Px(-180, 20));
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});

  // Leaving and coming back before the release still clicks.
  Down(Px(200, 0));
  MoveTo(Px(0, 500));
  MoveTo(Px(210, 0));
  Up(Px(210, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));

  // Press on empty screen, release over a button: no click.
  Down(Px(0, 500));
  Up(Px(200, 0));
  EXPECT_EQ(clicks.size(), 2u);

  // Press and release within one frame.
  Input::Push({InputEvent::Type::PointerDown, Px(-200, 0)});
  Input::Push({InputEvent::Type::PointerUp, Px(-200, 0)});
  Frame();
  EXPECT_EQ(clicks.back(), "A");
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(ClickTest, NoClickWhenTheButtonStopsTakingPresses) {
  a->interactable = false;
  Tap(Px(-200, 0));
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
  a->interactable = true;

  Down(Px(-200, 0));
  a->GameObject().SetActive(false);  // the panel closed while the finger was down
  Frame();
  a->GameObject().SetActive(true);
  Up(Px(-200, 0));
  EXPECT_TRUE(clicks.empty());

  a->GameObject().AddComponent<CanvasGroup>()->interactable = false;
  Tap(Px(-200, 0));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ClickTest, ListenersRunInOrderOncePerClick) {
  std::vector<int> order;
  a->RemoveAllListeners();
  a->AddListener([&order] { order.push_back(1); });
  auto second = Delegate<void()>::Lambda(this, [&order] { order.push_back(2); });
  a->AddListener(second);
  a->AddListener([&order] { order.push_back(3); });
  Tap(Px(-200, 0));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(a->RemoveListener(second));
  Tap(Px(-200, 0));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3}));
}

TEST_F(ClickTest, AFailingListenerIsReportedAndTheFrameGoesOn) {
  CaptureSink sink;
  a->RemoveAllListeners();
  a->AddListener([] { throw std::runtime_error("boom"); });
  Tap(Px(-200, 0));
  EXPECT_EQ(sink.Count(LogLevel::Error, "boom"), 1);
  Tap(Px(200, 0));
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

TEST_F(ClickTest, PressedTintWhileHeldOverTheButton) {
  Image* img = a->TargetGraphic();
  ASSERT_NE(img, nullptr);
  img->color = {1.0f, 0.5f, 0.2f, 1.0f};
  a->pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  const glm::vec4 normal = img->DrawColor();
  Down(Px(-200, 0));
  EXPECT_EQ(img->DrawColor(), glm::vec4(0.5f, 0.25f, 0.1f, 1.0f));
  Frame();  // still held
  EXPECT_EQ(img->DrawColor(), glm::vec4(0.5f, 0.25f, 0.1f, 1.0f));
  MoveTo(Px(0, 600));  // slid off: looks released
  EXPECT_EQ(img->DrawColor(), normal);
  MoveTo(Px(-200, 0));
  EXPECT_EQ(img->DrawColor(), glm::vec4(0.5f, 0.25f, 0.1f, 1.0f));
  Up(Px(-200, 0));
  EXPECT_EQ(img->DrawColor(), normal);

  // A separate target graphic takes the tint instead.
  Image* other = ImageNode(&b->GameObject(), "Face", Square(0, 0, 50));
  b->targetGraphic = other;
  Down(Px(200, 0));
  EXPECT_EQ(other->Tint(), b->pressedColor);
  EXPECT_EQ(b->GetComponent<Image>()->Tint(), glm::vec4(1.0f));
  Up(Px(200, 0));
  EXPECT_EQ(other->Tint(), b->normalColor);
}

TEST_F(ClickTest, TouchesPressAndClickToo) {
  Input::Push({InputEvent::Type::TouchBegin, Px(200, 0), 7});
  Frame();
  EXPECT_EQ(events.currentSelectedGameObject(), &b->GameObject());
  EXPECT_TRUE(b->IsPressed());
  Input::Push({InputEvent::Type::TouchEnd, Px(200, 0), 7});
  Frame();
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
  Frame();  // the ended touch leaves

  // A tap that begins and ends within one frame.
  Input::Push({InputEvent::Type::TouchBegin, Px(-200, 0), 1});
  Input::Push({InputEvent::Type::TouchEnd, Px(-200, 0), 1});
  Frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(a->IsPressed());
}

// A touch screen reports its first finger as a touch and as pointer button 0 in the same events
// (the browser platform does): one tap is one click, however long the finger rests.
TEST_F(ClickTest, AFingerThatIsAlsoThePointerClicksOnce) {
  const auto fingerDown = [](const glm::vec2& p) {
    Input::Push({InputEvent::Type::TouchBegin, p, 3});
    Input::Push({InputEvent::Type::PointerMove, p, keys::Unknown});
    Input::Push({InputEvent::Type::PointerDown, p, keys::Unknown});
  };
  const auto fingerUp = [](const glm::vec2& p) {
    Input::Push({InputEvent::Type::TouchEnd, p, 3});
    Input::Push({InputEvent::Type::PointerUp, p, keys::Unknown});
  };
  for (int heldFrames : {0, 1, 4}) {
    SCOPED_TRACE("held for " + std::to_string(heldFrames) + " frames");
    clicks.clear();
    fingerDown(Px(200, 0));
    for (int i = 0; i < heldFrames; ++i) {
      Frame();
      EXPECT_TRUE(b->IsPressed());
    }
    fingerUp(Px(200, 0));
    Frame();
    Frame();  // the ended touch leaves; nothing presses again
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
    EXPECT_FALSE(b->IsPressed());
  }
  // The mouse still clicks on its own once the finger is gone.
  Tap(Px(-200, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "A"}));
}

TEST_F(ClickTest, ScriptTapsFindButtonsByPath) {
  a->GameObject().SetName("PlayBtn");
  ScriptPlayer player;
  std::string error;
  ASSERT_TRUE(player.Parse("2 tap Canvas/PlayBtn\n5 tap Canvas/Missing\n", "taps.txt", error)) << error;
  player.SetTapResolver(ui::MakeTapResolver());
  Input::SetSource([&player](std::int64_t frame) { player.Emit(frame); });
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_TRUE(player.Finished(world.Frame()));
}

TEST_F(EventsTest, WorldSpaceCanvasIsHitThroughTheMainCamera) {
  SceneObject* camObj = world.CreateObject("Main Camera");
  camObj->SetTag("MainCamera");
  auto* cam = camObj->AddComponent<Camera>();
  Canvas* sign = MakeCanvas("Sign");
  sign->renderMode = CanvasRenderMode::WorldSpace;
  sign->GetComponent<RectTransform>()->sizeDelta = {400, 200};
  sign->GetTransform().SetPosition({1, 0.5f, 8});
  sign->GetTransform().SetLocalScale(glm::vec3(0.01f));
  Image* face = ImageNode(&sign->GameObject(), "Face", Square(100, 0, 100));
  face->GameObject().AddComponent<Button>();
  Frame();

  // The face's centre, 1 unit right of the sign's centre, as the camera sees it.
  const glm::vec2 px(cam->WorldToScreenPoint({2, 0.5f, 8}));
  glm::vec2 c[4];
  face->GetRectTransform()->GetScreenCorners(c);
  EXPECT_NEAR(0.25f * (c[0].x + c[1].x + c[2].x + c[3].x), px.x, 1e-2f);
  EXPECT_NEAR(0.25f * (c[0].y + c[1].y + c[2].y + c[3].y), px.y, 1e-2f);
  EXPECT_STREQ(HitName(world, px), "Face");
  Down(px);
  EXPECT_EQ(events.currentSelectedGameObject(), &face->GameObject());
  Up(px);
  // Its screen point maps back onto the sign's plane.
  const glm::vec3 back = sign->ScreenToWorld(px);
  EXPECT_NEAR(back.x, 2.0f, 1e-3f);
  EXPECT_NEAR(back.z, 8.0f, 1e-3f);
}

TEST_F(EventsTest, UiTypesAreRegisteredWithTheirFields) {
  const auto& reg = reflect::TypeRegistry::Instance();
  struct Want {
    const char* type;
    const char* field;
  };
  const Want wants[] = {{"Canvas", "renderMode"},      {"Canvas", "worldCamera"},   {"Canvas", "referenceResolution"},
                        {"RectTransform", "anchoredPosition"}, {"RectTransform", "sizeDelta"}, {"Image", "shape"},
                        {"Image", "color"},             {"Text", "fontSize"},        {"Text", "alignment"},
                        {"Text", "raycastTarget"},      {"Button", "targetGraphic"}, {"Button", "pressedColor"},
                        {"AnimatedText", "amplitude"},  {"SafeAreaFitter", "fitTop"}, {"CanvasGroup", "alpha"}};
  for (const Want& w : wants) {
    SCOPED_TRACE(std::string(w.type) + "." + w.field);
    const reflect::TypeInfo* t = reg.FindByName(w.type);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->FindField(w.field), nullptr);
  }

  // A cloned button keeps its registered fields and its reference to its own graphic.
  Canvas* canvas = MakeCanvas();
  Image* img = ImageNode(&canvas->GameObject(), "Src", Square(0, 0));
  Image* face = ImageNode(&img->GameObject(), "Face", Square(0, 0, 20));
  face->shape = ImageShape::Gear;
  auto* btn = img->GameObject().AddComponent<Button>();
  btn->targetGraphic = face;
  btn->pressedColor = {0.1f, 0.2f, 0.3f, 1.0f};
  img->GameObject().GetComponent<RectTransform>()->SetAnchoredPosition({30, 40});
  SceneObject* copy = world.Instantiate(img->GameObject(), &canvas->GetTransform());
  auto* copyBtn = copy->GetComponent<Button>();
  ASSERT_NE(copyBtn, nullptr);
  EXPECT_EQ(copyBtn->pressedColor, btn->pressedColor);
  ASSERT_NE(copyBtn->TargetGraphic(), nullptr);
  EXPECT_EQ(&copyBtn->TargetGraphic()->GameObject(), &copy->GetTransform().GetChild(0)->Object());
  EXPECT_EQ(copyBtn->TargetGraphic()->shape, ImageShape::Gear);
  EXPECT_EQ(copy->GetComponent<RectTransform>()->AnchoredPosition(), glm::vec2(30, 40));
}

}  // namespace
