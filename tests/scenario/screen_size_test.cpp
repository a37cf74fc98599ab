// A new screen size comes through the input queue, as a resized desktop window, a resized browser
// page and a script's size line put it there: the screen, the UI layout and the drawn frame all
// follow it, so a recorded run replays at the sizes it was played at. A size no screen has is
// left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/render/Image.h"
#include "engine/ui/UiLayout.h"
#include "game/boot/FrameRenderer.h"
#include "game/boot/SessionServices.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;

namespace {

constexpr const char* kGear = "Setting/SettingBtn";

std::optional<glm::vec2> GearCentre(GameRun& r) { return engine::ui::ScreenCenterOf(r.Session().World(), "[UI]", kGear); }

// Width and height of a PNG the game wrote, or 0 x 0 when it cannot be read.
glm::ivec2 PngSize(const std::filesystem::path& file) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  return engine::ReadPng(file.string(), w, h, rgba) ? glm::ivec2{w, h} : glm::ivec2{0, 0};
}

}  // namespace

TEST(ScreenSize, ASizeFromTheInputQueueResizesTheScreenTheLayoutAndTheDrawnFrame) {
  const std::filesystem::path dir = TempDir("screen-size-shots");
  game::SessionOptions o;
  o.screenshot = (dir / "last.png").string();  // a headless session draws when a shot is asked for
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  r.Frames(10);
  const std::optional<glm::vec2> before = GearCentre(r);
  ASSERT_TRUE(before.has_value());
  ASSERT_GT(before->y, 960.0f * 0.8f) << "the gear sits at the top of the 540 x 960 screen";

  r.Play("+0 size 390 844");
  r.Frames(3);
  EXPECT_EQ(engine::Screen::Width(), 390);
  EXPECT_EQ(engine::Screen::Height(), 844);
  const std::optional<glm::vec2> after = GearCentre(r);
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(after->y, 844.0f) << "the UI is still laid out for the old size";
  EXPECT_GT(after->y, 844.0f * 0.8f);
  EXPECT_LT(after->x, 390.0f);
  if (game::FrameRenderer* frames = game::SessionServices::Frames()) {
    const std::filesystem::path shot = dir / "resized.png";
    ASSERT_TRUE(frames->WriteLastFrame(shot.string()));
    EXPECT_EQ(PngSize(shot), glm::ivec2(390, 844)) << "the frame is drawn at the old size";
  }

  // No screen is this small or this large: the size stays as it was, with a warning.
  for (const char* line : {"+0 size 0 844", "+0 size 390 100000"}) {
    SCOPED_TRACE(line);
    const int warnings = r.Log().Count(engine::LogLevel::Warn, "is left alone");
    r.Play(line);
    r.Frames(2);
    EXPECT_EQ(engine::Screen::Width(), 390);
    EXPECT_EQ(engine::Screen::Height(), 844);
    EXPECT_EQ(r.Log().Count(engine::LogLevel::Warn, "is left alone"), warnings + 1);
  }
  r.ExpectNoErrors();
  r.End();
  std::filesystem::remove_all(dir);
}
