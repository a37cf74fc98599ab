// The heads-up display on portrait screens from 4:3 to 21:9, some with a notch and a home bar:
// in the ready screen, with the settings open and in play, the elements on screen (the real
// layout files placed by the real layout pass) do not overlap, stay inside the safe area, keep
// their parts inside themselves, and the longest level number and coin balance fit their text
// rectangles; every balance the game can hold keeps clear of the coin icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiLayout.h"
#include "game/core/MoneyManager.h"
#include "game/ui/panels/NumberText.h"
#include "tests/scenario/scenario_helpers.h"
#include "tests/support/GameTestSupport.h"

using namespace scenario;

namespace {

constexpr int kFps = 60;

struct Box {
  std::string name;
  glm::vec2 lo, hi;
};

// Something of the node is drawn: a graphic of it or of a part, active and not faded out (by
// itself or by a canvas group above it).
bool Drawn(const engine::SceneObject& obj) {
  std::vector<engine::Graphic*> graphics;
  obj.GetComponentsInChildren(graphics, false);
  for (const engine::Graphic* g : graphics)
    if (g->Alpha() * engine::InheritedGroupAlpha(g->GetTransform()) > 0.01f) return true;
  return false;
}

// The screen rectangle (pixels) of the node at `path` below "[UI]", grown over every drawn part
// below it (a label beside a button is part of what the button takes); false when not shown.
bool BoxOf(engine::World& world, const std::string& path, Box& out, bool withParts = true) {
  engine::SceneObject* ui = world.Find("[UI]");
  engine::Transform* t = ui ? ui->GetTransform().Find(path) : nullptr;
  if (!t || !t->Object().ActiveInHierarchy() || !Drawn(t->Object())) return false;
  auto* rt = t->Object().GetComponent<engine::RectTransform>();
  if (!rt) return false;
  auto cornersOf = [](engine::RectTransform& r, glm::vec2& lo, glm::vec2& hi) {
    glm::vec2 c[4];
    r.GetScreenCorners(c);
    lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  };
  out.name = path;
  cornersOf(*rt, out.lo, out.hi);
  std::vector<engine::Graphic*> graphics;
  if (withParts) t->Object().GetComponentsInChildren(graphics, false);
  for (engine::Graphic* g : graphics) {
    auto* part = g->GameObject().GetComponent<engine::RectTransform>();
    if (!part || g->Alpha() <= 0.01f) continue;
    glm::vec2 lo, hi;
    cornersOf(*part, lo, hi);
    out.lo = glm::min(out.lo, lo);
    out.hi = glm::max(out.hi, hi);
  }
  return true;
}

// Overlap of more than a fraction of a pixel either way: sharing an edge is fine.
bool Overlap(const Box& a, const Box& b) {
  constexpr float kSlack = 0.5f;
  return a.lo.x + kSlack < b.hi.x && b.lo.x + kSlack < a.hi.x && a.lo.y + kSlack < b.hi.y && b.lo.y + kSlack < a.hi.y;
}

bool Inside(const Box& inner, glm::vec2 lo, glm::vec2 hi) {
  constexpr float kSlack = 0.5f;
  return inner.lo.x >= lo.x - kSlack && inner.lo.y >= lo.y - kSlack && inner.hi.x <= hi.x + kSlack && inner.hi.y <= hi.y + kSlack;
}

std::string Describe(const Box& b) {
  return b.name + " [" + std::to_string(b.lo.x) + ", " + std::to_string(b.lo.y) + "] - [" + std::to_string(b.hi.x) + ", " +
         std::to_string(b.hi.y) + "]";
}

// The HUD's elements and, for each, the parts that must stay inside it.
struct Element {
  const char* path;
  std::vector<const char*> parts;
  bool withParts = true;  // false: its children are elements of their own
};
const Element kElements[] = {
    {"Setting/SettingBtn", {}, false},
    {"Setting/SettingBtn/VibratorBtn", {}},
    {"Setting/SettingBtn/MusicBtn", {}},
    {"Play/LevelText", {}},
    {"Play/CoinBg", {"Play/CoinBg/CoinImg", "Play/CoinBg/CoinAmount"}},
    {"Play/PowerBar", {"Play/PowerBar/Icon", "Play/PowerBar/Track", "Play/PowerBar/Value"}},
    {"Play/Progress", {"Play/Progress/FromBg", "Play/Progress/Track", "Play/Progress/ToBg"}},
    {"Setting/SettingBtn/VibratorBtn/Label", {}},
    {"Setting/SettingBtn/MusicBtn/Label", {}},
    {"Play/SteerHint", {}},
    {"Play/TapText", {}},
};

// A child drawn over its parent on purpose is not an overlap.
bool Nested(const std::string& a, const std::string& b) { return a.rfind(b + "/", 0) == 0 || b.rfind(a + "/", 0) == 0; }

// The text at `path` drawn in its own font fits the width of its rectangle.
void ExpectTextFits(engine::World& world, const std::string& path, const engine::Font& font) {
  Box box;
  ASSERT_TRUE(BoxOf(world, path, box)) << path;
  engine::SceneObject* ui = world.Find("[UI]");
  const auto* text = ui->GetTransform().Find(path)->Object().GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr) << path;
  const auto* rt = ui->GetTransform().Find(path)->Object().GetComponent<engine::RectTransform>();
  // Font size and measure are in reference pixels; the rect's own width in reference pixels.
  EXPECT_LE(font.Measure(text->text, text->fontSize).x, rt->Rect().size.x) << path << " \"" << text->text << "\"";
}

// Checks every element on screen now.
void ExpectClearLayout(GameRun& r, const char* moment) {
  SCOPED_TRACE(moment);
  engine::World& world = r.Session().World();
  const glm::vec2 safeLo = engine::SafeArea::Min(), safeHi = safeLo + engine::SafeArea::Size();
  std::vector<Box> shown;
  for (const Element& e : kElements) {
    Box box;
    if (!BoxOf(world, e.path, box, e.withParts)) continue;
    shown.push_back(box);
    EXPECT_TRUE(Inside(box, safeLo, safeHi)) << Describe(box) << " leaves the safe area";
    for (const char* part : e.parts) {
      Box p;
      if (BoxOf(world, part, p, false)) EXPECT_TRUE(Inside(p, box.lo, box.hi)) << Describe(p) << " sticks out of " << Describe(box);
    }
    for (size_t i = 0; i < e.parts.size(); ++i)
      for (size_t j = i + 1; j < e.parts.size(); ++j) {
        Box a, b;
        if (e.parts[i] != std::string("Play/PowerBar/Track") && BoxOf(world, e.parts[i], a, false) &&
            BoxOf(world, e.parts[j], b, false))
          EXPECT_FALSE(Overlap(a, b)) << Describe(a) << " overlaps " << Describe(b);
      }
  }
  // Whatever else the play panel shows is held to the same rules.
  if (engine::SceneObject* ui = world.Find("[UI]"))
    if (engine::Transform* play = ui->GetTransform().Find("Play"))
      for (engine::Transform* child : play->Children()) {
        const std::string path = "Play/" + child->Object().Name();
        bool listed = false;
        for (const Element& e : kElements) listed = listed || path == e.path;
        Box box;
        if (listed || !BoxOf(world, path, box)) continue;
        // A backdrop over the whole screen (the pause shade) lies under the HUD by design.
        if (Inside(Box{"", safeLo, safeHi}, box.lo, box.hi)) continue;
        shown.push_back(box);
        EXPECT_TRUE(Inside(box, safeLo, safeHi)) << Describe(box) << " leaves the safe area";
      }
  EXPECT_GE(shown.size(), 4u) << "the HUD is on screen";
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (!Nested(shown[i].name, shown[j].name))
        EXPECT_FALSE(Overlap(shown[i], shown[j])) << Describe(shown[i]) << " overlaps " << Describe(shown[j]);
}

struct Screen {
  const char* what;
  int w, h;
  float notch, homeBar;  // safe-area insets as shares of the height
};

// A run's options for screen `s`, whose safe area is set for the run.
game::SessionOptions OnScreen(const Screen& s) {
  engine::SafeArea::Set(s.notch * static_cast<float>(s.h), s.homeBar * static_cast<float>(s.h), 0.0f, 0.0f);
  game::SessionOptions o;
  o.width = s.w;
  o.height = s.h;
  return o;
}

}  // namespace


namespace {
// The UI font the game draws its texts with, as the tests measure them.
::testing::AssertionResult LoadUiFont(engine::Font& font) {
  if (font.LoadFile(test_support::SourceAssets() + "/" + engine::Text::kDefaultFont)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << font.LastError();
}
}  // namespace

TEST(HudLayout, NoTwoElementsOverlapAndAllStayInsideTheSafeAreaOnEveryPortraitScreen) {
  engine::Font font;
  ASSERT_TRUE(LoadUiFont(font));
  const Screen screens[] = {
      {"4:3 tablet", 768, 1024, 0.0f, 0.0f},          {"16:10 tablet", 800, 1280, 0.0f, 0.0f},
      {"16:9 phone", 1080, 1920, 0.0f, 0.0f},         {"19.5:9 phone, notch", 1170, 2532, 0.05f, 0.035f},
      {"19.5:9 phone", 828, 1792, 0.05f, 0.035f},     {"20:9 phone", 1080, 2400, 0.03f, 0.0f},
      {"21:9 phone, notch", 1080, 2520, 0.045f, 0.03f}, {"390x844 browser view", 390, 844, 0.0f, 0.0f},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
    game::SessionOptions o = OnScreen(s);
    o.startLevel = 887;  // "Level 888": the widest number a player is likely to see
    GameRun r(o);
    ASSERT_TRUE(r.Start());
    ORVEX::Manager::MoneyManager::Instance().Gain(999999);  // six digits of coins
    r.Frames(30);
    ASSERT_EQ(r.State(), GameState::Ready);
    ASSERT_EQ(r.Text("Play/LevelText"), "Level 888");
    ASSERT_EQ(r.Text("Play/CoinBg/CoinAmount"), "999999");
    ExpectClearLayout(r, "ready");
    ExpectTextFits(r.Session().World(), "Play/LevelText", font);
    ExpectTextFits(r.Session().World(), "Play/CoinBg/CoinAmount", font);

    // The settings open: the toggles slide down under the button.
    r.Play("+0 tap Setting/SettingBtn");
    r.Frames(kFps / 2);
    ASSERT_TRUE(r.Visible("Setting/SettingBtn/MusicBtn"));
    ExpectClearLayout(r, "settings open");
    r.Play("+0 tap Setting/SettingBtn");
    r.Frames(kFps / 2);

    r.TapEmpty();
    ASSERT_GT(r.UntilState(GameState::Playing, 3 * kFps), 0);
    r.Frames(2);
    ExpectClearLayout(r, "play begins");  // the tap hint fading out, the steering hint fading in
    r.Frames(kFps);
    ExpectClearLayout(r, "playing");
    r.Play("+0 tap Setting/SettingBtn");
    r.Frames(kFps / 2);
    ASSERT_TRUE(r.Visible("Setting/SettingBtn/MusicBtn"));
    ExpectClearLayout(r, "paused with the settings open");
    r.ExpectNoErrors();
  }
  engine::SafeArea::Reset();
}

// The counter shows any balance from nothing to the largest the game holds inside its rectangle
// and clear of the coin icon, on the widest and the narrowest portrait screens: long balances
// shrink, short ones keep the layout's size. The text is right-aligned, so its left edge is the
// rectangle's right edge less its width in the font.
TEST(HudLayout, TheCoinCounterKeepsClearOfItsIconAtEveryBalance) {
  engine::Font font;
  ASSERT_TRUE(LoadUiFont(font));
  constexpr float kClear = 10.0f;  // reference pixels between the icon and the first digit
  const Screen screens[] = {{"4:3 tablet", 768, 1024, 0.0f, 0.0f}, {"21:9 phone, notch", 1080, 2520, 0.045f, 0.03f}};
  const int balances[] = {0, 99999, 444444, 999999, 1000000, 8888888, 44444444, 2147483647};
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
    game::SessionOptions o = OnScreen(s);
    GameRun r(o);
    ASSERT_TRUE(r.Start());
    r.Frames(30);
    ORVEX::Manager::MoneyManager& money = ORVEX::Manager::MoneyManager::Instance();
    engine::World& world = r.Session().World();
    const engine::Transform* amount = world.Find("[UI]")->GetTransform().Find("Play/CoinBg/CoinAmount");
    ASSERT_NE(amount, nullptr);
    const auto* text = amount->Object().GetComponent<engine::Text>();
    const auto* rect = amount->Object().GetComponent<engine::RectTransform>();
    const float layoutSize = text->fontSize;
    for (const int balance : balances) {
      SCOPED_TRACE(balance);
      money.Gain(balance - money.Money());
      r.Frames(1);
      ASSERT_EQ(r.Text("Play/CoinBg/CoinAmount"), std::to_string(balance));
      Box icon, box;
      ASSERT_TRUE(BoxOf(world, "Play/CoinBg/CoinImg", icon, false));
      ASSERT_TRUE(BoxOf(world, "Play/CoinBg/CoinAmount", box, false));
      const float screenPerRef = (box.hi.x - box.lo.x) / rect->Rect().size.x;
      const float width = font.Measure(text->text, text->fontSize).x;
      EXPECT_LE(width, rect->Rect().size.x) << "\"" << text->text << "\" at " << text->fontSize;
      const float firstDigit = box.hi.x - width * screenPerRef;
      EXPECT_GE(firstDigit - icon.hi.x, kClear * screenPerRef)
          << "\"" << text->text << "\" at " << text->fontSize << " starts at " << firstDigit << ", the icon ends at " << icon.hi.x;
      if (balance < 100000) EXPECT_EQ(text->fontSize, layoutSize) << "a short balance keeps the layout's size";
    }
    r.ExpectNoErrors();
  }
  engine::SafeArea::Reset();
}

// The progress bar's badges hold the numbers of this level and the next inside their circles,
// with a margin, from the first level to the last the game can count: long numbers shrink,
// short ones keep the layout's size.
TEST(HudLayout, TheLevelBadgesHoldTheirNumbersInsideTheirCircles) {
  engine::Font font;
  ASSERT_TRUE(LoadUiFont(font));
  constexpr float kMargin = 0.1f;  // of the circle's width, on either side of the number
  const int savedLevels[] = {0, 8, 98, 443, 998, 9998, 2147483646};
  for (const int saved : savedLevels) {
    SCOPED_TRACE(saved);
    game::SessionOptions o = OnScreen({"390x844 browser view", 390, 844, 0.0f, 0.0f});
    o.startLevel = saved;
    GameRun r(o);
    ASSERT_TRUE(r.Start());
    r.Frames(3);
    engine::World& world = r.Session().World();
    for (const auto& [number, circle, shown] : {std::tuple{"Play/Progress/From", "Play/Progress/FromBg", saved + 1LL},
                                                std::tuple{"Play/Progress/To", "Play/Progress/ToBg", saved + 2LL}}) {
      SCOPED_TRACE(number);
      ASSERT_EQ(r.Text(number), std::to_string(shown));
      const engine::Transform* node = world.Find("[UI]")->GetTransform().Find(number);
      const auto* text = node->Object().GetComponent<engine::Text>();
      const auto* rect = node->Object().GetComponent<engine::RectTransform>();
      Box box, bg;
      ASSERT_TRUE(BoxOf(world, number, box, false));
      ASSERT_TRUE(BoxOf(world, circle, bg, false));
      const float screenPerRef = (box.hi.x - box.lo.x) / rect->Rect().size.x;
      const float half = 0.5f * font.Measure(text->text, text->fontSize).x * screenPerRef;
      const float middle = 0.5f * (box.lo.x + box.hi.x), margin = kMargin * (bg.hi.x - bg.lo.x);
      EXPECT_GE(middle - half, bg.lo.x + margin) << "\"" << text->text << "\" at " << text->fontSize;
      EXPECT_LE(middle + half, bg.hi.x - margin) << "\"" << text->text << "\" at " << text->fontSize;
      if (shown < 100) EXPECT_EQ(text->fontSize, 36.0f) << "a short number keeps the layout's size";
    }
    r.ExpectNoErrors();
  }
}

// The reward panel's "$ n" stays inside its rectangle and clear of the coin beside it for the
// reward of any level, up to the largest the game pays; the first levels' keep the layout's size.
TEST(HudLayout, TheRewardKeepsClearOfItsCoinAtEveryLevel) {
  engine::Font font;
  ASSERT_TRUE(LoadUiFont(font));
  constexpr float kClear = 10.0f;  // reference pixels between the coin and the text
  const int savedLevels[] = {0, 98, 99998, 2147483646};
  for (const int saved : savedLevels) {
    SCOPED_TRACE(saved);
    game::SessionOptions o = OnScreen({"390x844 browser view", 390, 844, 0.0f, 0.0f});
    o.startLevel = saved;
    GameRun r(o);
    ASSERT_GT(StartPlaying(r), 0);
    r.Play("+0 key F5");  // the developer key that wins the level
    ASSERT_GT(r.Until([&] { return r.Visible("Complete/CompleteBtn"); }, 10 * kFps), 0);
    const std::string path = "Complete/@CompleteImg/CoinBg/CoinTxt";
    ASSERT_EQ(r.Text(path), "$ " + std::to_string(std::min<long long>(saved * 50LL + 50, 2147483647)));
    engine::World& world = r.Session().World();
    const engine::Transform* node = world.Find("[UI]")->GetTransform().Find(path);
    const auto* text = node->Object().GetComponent<engine::Text>();
    const auto* rect = node->Object().GetComponent<engine::RectTransform>();
    Box box, coin;
    ASSERT_TRUE(BoxOf(world, path, box, false));
    ASSERT_TRUE(BoxOf(world, "Complete/@CompleteImg/CoinBg/CoinRect", coin, false));
    const float screenPerRef = (box.hi.x - box.lo.x) / rect->Rect().size.x;
    const float width = font.Measure(text->text, text->fontSize).x;
    EXPECT_LE(width, rect->Rect().size.x) << "\"" << text->text << "\" at " << text->fontSize;
    const float first = 0.5f * (box.lo.x + box.hi.x) - 0.5f * width * screenPerRef;
    EXPECT_GE(first - coin.hi.x, kClear * screenPerRef)
        << "\"" << text->text << "\" at " << text->fontSize << " starts at " << first << ", the coin ends at " << coin.hi.x;
    if (saved < 100) EXPECT_EQ(text->fontSize, 88.0f) << "a short reward keeps the layout's size";
    r.ExpectNoErrors();
  }
}

// What the numbers' sizes are worked out from: every run of the characters they are made of, two
// at a time with the font's kerning between them, is within two of the widest digit's share.
TEST(HudLayout, NoPairOfTheNumbersCharactersIsWiderThanTheirSizesAllowFor) {
  engine::Font font;
  ASSERT_TRUE(LoadUiFont(font));
  constexpr float kSize = 100.0f;
  const std::string chars = "0123456789$ ";
  for (const char a : chars)
    for (const char b : chars) {
      const std::string pair{a, b};
      EXPECT_LE(font.Measure(pair, kSize).x, 2.0f * NumberText::kWidestDigit * kSize) << "\"" << pair << "\"";
    }
}
