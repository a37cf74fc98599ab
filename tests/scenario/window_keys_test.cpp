// Escape in a window, on the real game: the key comes through the input queue, where the desktop
// window and the browser page both put their keys, and the window's behaviour reads it there. It
// closes open settings (resuming play they paused), and quits from Ready only where the platform
// can quit (a browser page cannot).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "game/boot/WindowBehaviour.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;

namespace {

constexpr int kFps = 60;
constexpr const char* kMusic = "Setting/SettingBtn/MusicBtn";  // shown while the settings are open

}  // namespace

TEST(WindowKeys, EscapeClosesTheSettingsAPausedLevelResumes) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  AddWindow(r);
  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Pause, 10), 0);
  r.Frames(30);
  ASSERT_TRUE(r.Visible(kMusic));
  r.Play("+0 key Escape");
  ASSERT_GT(r.UntilState(GameState::Playing, 10), 0);
  r.Frames(30);
  EXPECT_FALSE(r.Visible(kMusic));
  EXPECT_FALSE(engine::Application::QuitRequested()) << "Escape that closed the settings also quit";
  r.ExpectNoErrors();
}

TEST(WindowKeys, EscapeInReadyQuitsOnlyWhereThePlatformCan) {
  for (const bool escapeQuits : {true, false}) {
    SCOPED_TRACE(escapeQuits ? "desktop window" : "browser page");
    GameRun r;
    ASSERT_TRUE(r.Start());
    AddWindow(r).escapeQuits = escapeQuits;
    r.Frames(30);
    // Open settings take the first Escape, even in Ready.
    r.Play("+0 tap Setting/SettingBtn");
    r.Frames(30);
    ASSERT_TRUE(r.Visible(kMusic));
    r.Play("+0 key Escape");
    r.Frames(30);
    EXPECT_FALSE(r.Visible(kMusic));
    EXPECT_FALSE(engine::Application::QuitRequested());

    r.Play("+0 key Escape");
    r.Frames(2);
    EXPECT_EQ(engine::Application::QuitRequested(), escapeQuits);
    EXPECT_EQ(r.State(), GameState::Ready);
    r.ExpectNoErrors();
    r.End();
  }
}
