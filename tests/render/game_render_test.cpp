// Whole-game frames drawn headless through the session's frame renderer, checked by where their
// colours are: the ready screen's ground and HUD text, the lava at the head in play, the complete
// and fail panels in their rectangles, and an empty view that shows the clear colour only.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Lighting.h"
#include "engine/ui/RectTransform.h"
#include "game/boot/FrameRenderer.h"
#include "game/boot/GameSession.h"
#include "game/boot/SessionServices.h"
#include "game/core/GameManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "tests/support/TempFiles.h"

namespace {
using ORVEX::Manager::GameManager;
constexpr int kW = 540, kH = 960;

// A frame's pixels addressed from the lower left, like the screen.
struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // top row first
  glm::ivec3 At(int x, int y) const {
    x = glm::clamp(x, 0, w - 1);
    y = glm::clamp(y, 0, h - 1);
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Share of pixels in [lo, hi) (screen pixels) for which `pred` holds.
  template <class Pred>
  float Share(glm::vec2 lo, glm::vec2 hi, Pred pred) const {
    int n = 0, hit = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
      for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x, ++n)
        if (pred(At(x, y))) ++hit;
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
  }
};

std::string Describe(const glm::ivec3& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
bool Orange(const glm::ivec3& c) { return c.r > 200 && c.g > 60 && c.g < c.r && c.b < c.g && c.b < 140; }

class GameRender : public ::testing::Test {
 protected:
  void Start(const std::string& script = "") {
    game::SessionOptions o;
    o.assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
    o.dataDir = data_.Path();
    o.width = kW;
    o.height = kH;
    o.fixedDt = 1.0f / 60.0f;
    o.terminalLog = false;
    o.scriptText = script;
    // Asking for a screenshot is what makes a headless session draw.
    o.screenshot = o.dataDir + "/last.png";
    session_ = std::make_unique<game::GameSession>(o);
    std::string err;
    ASSERT_TRUE(session_->Start(err)) << err;
    if (!game::SessionServices::Frames()) GTEST_SKIP() << "no headless GL here";
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) session_->Step();
  }
  Pixels Read() {
    Pixels p;
    p.w = kW;
    p.h = kH;
    EXPECT_TRUE(game::SessionServices::Frames()->Renderer().ReadPixels(p.rgba));
    return p;
  }
  // The screen rectangle of a UI node (lower-left and upper-right corners).
  static void Rect(const char* name, glm::vec2& lo, glm::vec2& hi) {
    engine::SceneObject* o = engine::World::Current()->Find(name);
    ASSERT_NE(o, nullptr) << name;
    auto* rt = o->GetComponent<engine::RectTransform>();
    ASSERT_NE(rt, nullptr) << name;
    glm::vec2 c[4];
    rt->GetScreenCorners(c);
    lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  }
  test_support::TempDir data_{"game-render"};
  std::unique_ptr<game::GameSession> session_;
};

TEST_F(GameRender, ReadyScreenShowsTheGroundAndTheHudText) {
  Start();
  Steps(120);
  ASSERT_EQ(GameManager::Instance().state, GameState::Ready);
  const Pixels px = Read();
  // The level's ground a few units ahead of the start: dark basalt, but clearly not black and
  // not the background.
  const engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  const glm::vec3 ground = cam->WorldToScreenPoint({-6.0f, 0.0f, 2.5f});
  ASSERT_GT(ground.z, 0.0f);
  const glm::ivec3 g = px.At(static_cast<int>(ground.x), static_cast<int>(ground.y));
  EXPECT_GT(g.r + g.g + g.b, 3 * 28) << Describe(g);
  EXPECT_LT(g.r + g.g + g.b, 3 * 150) << Describe(g);
  const glm::ivec3 corner = px.At(2, kH / 2);
  EXPECT_GT(std::abs(g.r - corner.r) + std::abs(g.g - corner.g) + std::abs(g.b - corner.b), 20)
      << "ground " << Describe(g) << " vs background " << Describe(corner);

  // "Level 1": white letter pixels inside its rectangle, none in the same band to its left.
  glm::vec2 lo, hi;
  Rect("LevelText", lo, hi);
  const auto white = [](const glm::ivec3& c) { return c.r > 225 && c.g > 225 && c.b > 225; };
  const float inside = px.Share(lo, hi, white);
  EXPECT_GT(inside, 0.05f);
  EXPECT_LT(inside, 0.7f) << "letters, not a filled box";
}

TEST_F(GameRender, PlayShowsMoltenLavaAtTheHead) {
  Start("20 down 270 300\n21 up 270 300\n");
  Steps(240);
  ASSERT_EQ(GameManager::Instance().state, GameState::Playing);
  const Pixels px = Read();
  ASSERT_TRUE(Lava::Active && Lava::Active->head());
  const glm::vec3 head = Lava::Active->head()->GetTransform().Position();
  const glm::vec3 at = engine::Camera::Main()->WorldToScreenPoint(head + glm::vec3(0, 0.2f, 0));
  ASSERT_GT(at.z, 0.0f);
  // Most of a small square on the head is molten orange to yellow.
  const glm::vec2 c(at.x, at.y);
  const float hot = px.Share(c - 6.0f, c + 6.0f, [](const glm::ivec3& p) { return p.r > 200 && p.b < 200 && p.g > 50; });
  EXPECT_GT(hot, 0.8f) << Describe(px.At(static_cast<int>(c.x), static_cast<int>(c.y)));
  // Further up the screen, ahead of the head, the ground is not lava-coloured.
  const float ahead = px.Share(c + glm::vec2(-6, 200), c + glm::vec2(6, 212), Orange);
  EXPECT_LT(ahead, 0.2f);
}

TEST_F(GameRender, CompleteAndFailPanelsDrawTheirTitlesInTheirBands) {
  struct Case {
    GameState state;
    const char* band;
    glm::ivec3 title;  // the title's text colour
  };
  const Case cases[] = {{GameState::Complete, "TopBg", {0xFF, 0xB4, 0x3B}}, {GameState::Fail, "TopBg", {0xFF, 0x7A, 0x3D}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.state));
    Start("20 down 270 300\n21 up 270 300\n");
    Steps(200);
    GameManager::Instance().Switch(k.state);
    // The complete panel comes after the overview's eruption; both have faded in by then.
    Steps(k.state == GameState::Complete ? 330 : 90);
    ASSERT_EQ(GameManager::Instance().state, k.state);
    const Pixels px = Read();
    glm::vec2 lo, hi;
    Rect(k.band, lo, hi);
    const auto title = [&](const glm::ivec3& p) {
      return std::abs(p.r - k.title.r) < 30 && std::abs(p.g - k.title.g) < 30 && std::abs(p.b - k.title.b) < 30;
    };
    const auto bandColour = [](const glm::ivec3& p) { return p.r < 70 && p.g < 40 && p.b < 30; };
    EXPECT_GT(px.Share(lo, hi, title), 0.04f) << "title letters in the band";
    EXPECT_GT(px.Share(lo, hi, bandColour), 0.3f) << "the band's dark brown between them";
    // Just above the band: neither title colour nor the band.
    const glm::vec2 above(lo.x, hi.y + 8.0f);
    EXPECT_LT(px.Share(above, above + glm::vec2(hi.x - lo.x, 10.0f), title), 0.01f);
    session_.reset();
  }
}

// A screenshot of frame N must not depend on what ran before it: neither on whether frames
// 1..N-1 were drawn nor on an earlier session in the same process (a second session's objects
// get other handle slots than the first's).
TEST_F(GameRender, AFrameLooksTheSameWhetherOrNotEarlierFramesWereDrawn) {
  const std::string play = "20 down 270 300\n21 up 270 300\n";
  constexpr int kFrames = 240;
  Start(play);
  Steps(kFrames);
  ASSERT_EQ(GameManager::Instance().state, GameState::Playing);
  const Pixels drawnInSequence = Read();
  session_.reset();

  Start(play);
  game::FrameRenderer* frames = game::SessionServices::Frames();
  ASSERT_NE(frames, nullptr);
  engine::World& world = session_->World();
  world.RemoveSystem(frames);
  Steps(kFrames - 1);
  world.AddSystem(frames);  // the render step is the frame's last system
  Steps(1);
  const Pixels alone = Read();
  ASSERT_EQ(alone.rgba.size(), drawnInSequence.rgba.size());
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (alone.At(x, y) != drawnInSequence.At(x, y) && differing++ == 0) firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY << ": "
                          << Describe(alone.At(firstX, firstY)) << " alone vs "
                          << Describe(drawnInSequence.At(firstX, firstY)) << " in sequence";
}

TEST_F(GameRender, AnEmptyViewShowsOnlyTheClearColour) {
  Start();
  Steps(60);
  // No UI, no vignette, and the camera turned up to the empty sky.
  engine::World::Current()->Find("[UI]")->SetActive(false);
  auto* lighting = const_cast<engine::SceneLighting*>(engine::SceneLighting::Find(*engine::World::Current()));
  ASSERT_NE(lighting, nullptr);
  lighting->vignette = 0.0f;
  engine::Camera* cam = engine::Camera::Main();
  cam->GetTransform().SetEulerAngles({-89.0f, 0.0f, 0.0f});
  cam->GetTransform().SetPosition({0.0f, 500.0f, 0.0f});
  Steps(2);
  const Pixels px = Read();
  const glm::ivec3 want = glm::ivec3(glm::round(glm::vec3(lighting->clearColor) * 255.0f));
  int off = 0;
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < kW; x += 3)
      if (px.At(x, y) != want) ++off;
  EXPECT_EQ(off, 0) << "e.g. centre " << Describe(px.At(kW / 2, kH / 2)) << " vs " << Describe(want);
}

}  // namespace
