// A headless run that saves pictures draws only the frames it saves: the last frame of a
// `--frames N --screenshot` run, the periodic shots of `--shots DIR --every N`, the last frame of
// a run that stops sooner. It plays and logs exactly as a run that draws every frame, and saves
// the picture that run shows. Whichever way a session draws, its renderer has the UI font.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/EglHeadless.h"
#include "engine/render/Image.h"
#include "game/boot/FrameRenderer.h"
#include "game/boot/GameSession.h"
#include "game/boot/SessionServices.h"
#include "tests/scenario/scenario_helpers.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 150;

// The ready screen, a tap at frame 20 and the camera's flight into play: moving trail and sparks.
game::SessionOptions Options(const fs::path& dir) {
  game::SessionOptions o;
  o.assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
  o.dataDir = (dir / "data").string();
  o.fixedDt = 1.0f / 60.0f;
  o.seed = 3;
  o.terminalLog = false;
  o.scriptText = "20 down 270 640\n21 up 270 640\n";
  o.screenshot = (dir / "last.png").string();
  return o;
}

std::size_t DifferentBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

struct Ran {
  std::vector<std::string> log;
  std::int64_t drawn = -1;
  std::vector<std::uint8_t> rgba;
};

// A session with `o`, stepped `frames` times (or run to its end, or asked to quit after frame
// `quitAfter`), its picture written.
Ran RunSession(game::SessionOptions o, int frames, std::int64_t quitAfter = -1) {
  Ran ran;
  engine::CaptureSink log;
  {
    game::GameSession session(o);
    session.afterFrame.push_back([quitAfter](game::GameSession& s) {
      if (s.Frame() == quitAfter) engine::Application::Quit();
    });
    std::string err;
    EXPECT_TRUE(session.Start(err)) << err;
    if (!game::SessionServices::Frames()) return ran;
    if (o.frames) EXPECT_EQ(session.RunHeadless(), 0);
    else
      for (int i = 0; i < frames; ++i) session.Step();
    EXPECT_TRUE(game::SessionServices::WriteFinalScreenshot(session));
    ran.drawn = game::SessionServices::Frames()->FramesDrawn();
  }
  for (const auto& e : log.Entries()) ran.log.push_back(std::string(engine::LogLevelName(e.level)) + " " + e.text);
  int w = 0, h = 0;
  if (!o.screenshot.empty()) EXPECT_TRUE(engine::ReadPng(o.screenshot, w, h, ran.rgba)) << o.screenshot;
  return ran;
}

}  // namespace

TEST(SavedFrames, AScreenshotRunDrawsOnlyItsLastFrameAndPlaysAsARunThatDrawsEveryFrame) {
  const fs::path dir = scenario::TempDir("saved_frames");
  game::SessionOptions lone = Options(dir / "lone");
  lone.frames = kFrames;
  const Ran a = RunSession(lone, kFrames);
  if (a.drawn < 0) GTEST_SKIP() << "no headless GL here";
  const Ran every = RunSession(Options(dir / "every"), kFrames);  // no frame count: every frame is drawn
  EXPECT_EQ(a.drawn, 1);
  EXPECT_EQ(every.drawn, kFrames);
  EXPECT_FALSE(a.rgba.empty());
  EXPECT_EQ(DifferentBytes(a.rgba, every.rgba), 0u) << "a frame drawn alone looks as after all the frames before it";
  EXPECT_EQ(a.log, every.log) << "the game runs the same whether its frames are drawn or not";
  fs::remove_all(dir);
}

TEST(SavedFrames, PeriodicShotsDrawOnlyTheirFramesAndARunThatStopsEarlyStillGetsItsPicture) {
  const fs::path dir = scenario::TempDir("saved_shots");
  game::SessionOptions o = Options(dir);
  o.frames = 90;
  o.screenshot.clear();
  o.shotsDir = (dir / "shots").string();
  o.every = 30;
  const Ran shots = RunSession(o, 90);
  if (shots.drawn < 0) GTEST_SKIP() << "no headless GL here";
  EXPECT_EQ(shots.drawn, 3);
  for (const char* f : {"frame_000030.png", "frame_000060.png", "frame_000090.png"})
    EXPECT_TRUE(fs::exists(dir / "shots" / f)) << f;

  // A quit after frame 40 of a run meant to last 90: frame 40 is drawn at the end and saved.
  game::SessionOptions quit = Options(dir / "quit");
  quit.frames = 90;
  const Ran early = RunSession(quit, 90, 40);
  game::SessionOptions upTo = Options(dir / "upto");
  upTo.frames = 40;
  const Ran reference = RunSession(upTo, 40);
  EXPECT_EQ(early.drawn, 1);
  EXPECT_FALSE(early.rgba.empty());
  EXPECT_EQ(DifferentBytes(early.rgba, reference.rgba), 0u) << "the picture of the frame the run stopped on";
  fs::remove_all(dir);
}

// The file check loads the UI font and hands it to the renderer, which no longer loads its own:
// a headless renderer started on its worker and a window's renderer both end up with it.
TEST(SavedFrames, EitherRendererDrawsWithTheUiFontTheFileCheckLoaded) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "a window's renderer" : "a headless renderer");
    const fs::path dir = scenario::TempDir("font-handed");
    engine::EglHeadless egl;  // stands in for the window's context, current on this thread
    if (window && !egl.Create(540, 960)) GTEST_SKIP() << "no headless GL here";
    game::SessionOptions o = Options(dir);
    o.window = window;
    o.headless = !window;
    if (window) o.screenshot.clear();
    scenario::GameRun r(o);
    ASSERT_TRUE(r.Start());
    game::FrameRenderer* frames = game::SessionServices::Frames();
    if (!frames) GTEST_SKIP() << "no headless GL here";
    const engine::Font* font = frames->Renderer().GetFont(0);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->AtlasPixels().empty());
    EXPECT_EQ(r.Log().Count(engine::LogLevel::Warn, "cannot load the UI font"), 0);
    r.End();
    if (window) egl.Destroy();
    fs::remove_all(dir);
  }
}
