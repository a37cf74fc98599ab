// The screen a window shows when the game cannot be played, drawn headless through EGL: the
// reason a session gave for not starting is on screen, broken into lines that fit, inside the
// margins.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "game/boot/GameSession.h"
#include "game/boot/MessageScreen.h"
#include "tests/support/TempFiles.h"

namespace fs = std::filesystem;

namespace {
constexpr int kW = 540, kH = 960;

// The reason a session on Assets whose every level is broken gives for not starting.
std::string NoPlayableLevelReason(const test_support::TempDir& dir) {
  const fs::path assets = fs::path(dir.Path()) / "Assets";
  fs::copy(std::string(EMBER_SOURCE_DIR) + "/Assets", assets, fs::copy_options::recursive);
  for (const auto& f : fs::directory_iterator(assets / "Levels")) test_support::WriteFile(f.path().string(), "[]");
  game::SessionOptions o;
  o.assets = assets.string();
  o.dataDir = dir.File("data");
  o.terminalLog = false;
  game::GameSession session(o);
  std::string error;
  EXPECT_FALSE(session.Start(error));
  return error;
}

// Rows (from the top) that hold a lit pixel, gathered into runs: one run per line of text.
struct Lit {
  int pixels = 0, outsideMargins = 0;
  std::vector<std::pair<int, int>> rowRuns;
};

Lit FindText(const std::vector<std::uint8_t>& rgba, int marginPx) {
  Lit lit;
  int runStart = -1;
  for (int y = 0; y < kH; ++y) {
    bool any = false;
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
      if (p[0] < 128 || p[1] < 128 || p[2] < 128) continue;
      any = true;
      ++lit.pixels;
      if (x < marginPx || x >= kW - marginPx) ++lit.outsideMargins;
    }
    if (any && runStart < 0) runStart = y;
    if (!any && runStart >= 0) {
      lit.rowRuns.push_back({runStart, y});
      runStart = -1;
    }
  }
  return lit;
}

}  // namespace

TEST(MessageScreen, TheReasonTheGameCannotStartIsDrawnInLinesThatFit) {
  test_support::TempDir dir("message-screen");
  const std::string reason = NoPlayableLevelReason(dir);
  ASSERT_EQ(reason.find("no level can be played"), 0u) << reason;

  engine::CaptureSink log;
  game::MessageScreen screen;
  if (!screen.Init(true, kW, kH, std::string(EMBER_SOURCE_DIR) + "/Assets/fonts/Comfortaa-Bold.ttf", reason)) {
    ASSERT_TRUE(log.Contains("no headless GL")) << "the screen failed for another reason";
    GTEST_SKIP() << "no headless GL here";
  }
  screen.Draw();
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(screen.Frames().Renderer().ReadPixels(rgba));
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kW) * kH * 4);
  ASSERT_TRUE(screen.Frames().WriteLastFrame(dir.File("message.png")));  // to look at when it fails

  // The whole reason, word for word, in several lines.
  std::string joined = screen.Shown();
  int lines = 1;
  for (char& c : joined)
    if (c == '\n') {
      c = ' ';
      ++lines;
    }
  EXPECT_EQ(joined, reason);
  EXPECT_GE(lines, 2) << screen.Shown();

  // Drawn as that many lines of light text on the dark screen, clear of the side margins (80 of
  // the 1080 reference pixels: 40 screen pixels at this size; the text's own edge is a few in).
  const Lit lit = FindText(rgba, 30);
  EXPECT_GT(lit.pixels, 500) << "no text on the screen (see " << dir.File("message.png") << ")";
  EXPECT_LT(lit.pixels, kW * kH / 10) << "more than text is lit";
  EXPECT_EQ(lit.outsideMargins, 0);
  EXPECT_EQ(static_cast<int>(lit.rowRuns.size()), lines) << screen.Shown();
  // Centred: as much dark above the first line as below the last, within a line's height.
  ASSERT_FALSE(lit.rowRuns.empty());
  const int above = lit.rowRuns.front().first, below = kH - lit.rowRuns.back().second;
  EXPECT_NEAR(above, below, 40);
}
