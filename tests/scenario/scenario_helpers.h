// Whole-game runs for the scenario tests: a GameSession on the real Assets, headless at 60 fps,
// with its own temporary data directory, driven by script lines whose frames count from the
// next frame ("+0 tap Setting/SettingBtn", "+30 down 270 400").
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Input.h"
#include "game/boot/GameSession.h"
#include "game/core/GameState.h"

class HeadNode;
class LavaBehaviour;
namespace game {
class WindowBehaviour;
}

namespace scenario {

// A fresh temporary directory for one test (removed by the caller or by GameRun).
std::filesystem::path TempDir(const std::string& name);
// An int the data directory's saved preferences hold, or `fallback`.
int SavedInt(const std::filesystem::path& dataDir, const std::string& key, int fallback = -1);
std::string ReadFile(const std::filesystem::path& file);

class GameRun {
 public:
  // `dataDir` empty: a new temporary one, removed with the run. The shipped Assets unless
  // `options.assets` names others. Without `options.frames` the run ends at a budget of a minute
  // and a half per level (`options.levels`, else one).
  explicit GameRun(game::SessionOptions options = {}, std::filesystem::path dataDir = {});
  ~GameRun();

  bool Start();                 // false (with a test failure) when the session cannot start
  void Frames(int n);
  // Steps until `done` holds; the frames it took, or -1 after `limit` frames.
  template <class F>
  int Until(F done, int limit = 60 * 90) {
    for (int i = 1; i <= limit; ++i) {
      if (!session_->Step()) return -1;
      if (done()) return i;
    }
    return -1;
  }
  int UntilState(GameState s, int limit = 60 * 90);
  int UntilLogged(const std::string& text, int limit = 60 * 90);
  // Script lines with frames relative to the next frame.
  void Play(const std::string& lines);
  // The next frame's pointer events for a press on empty screen (middle, a little low).
  void TapEmpty();

  GameState State() const;
  // The UI node at `path` below "[UI]" is on screen.
  bool Visible(const std::string& path) const;
  std::string Text(const std::string& path) const;
  glm::vec2 Empty() const;

  game::GameSession& Session() { return *session_; }
  engine::CaptureSink& Log() { return log_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }
  // No hook failed and nothing was logged as an error.
  void ExpectNoErrors() const;
  // Ends the session (saving its preferences); the data directory stays until the run ends.
  void End();

 private:
  engine::CaptureSink log_;
  std::filesystem::path dataDir_;
  bool ownDir_ = false;
  std::unique_ptr<game::GameSession> session_;
  std::vector<std::unique_ptr<engine::ScriptPlayer>> scripts_;
};

// Starts the level shown: a tap on empty screen, then the camera's flight into play; the frames
// it took, or -1 when play has not begun within three seconds.
int StartLevel(GameRun& r);
// Starts the run, lets its UI build (half a second) and starts the level shown: the frames the
// start of play took, or -1 (with a test failure) when the session could not start, or play has
// not begun within three seconds.
int StartPlaying(GameRun& r);

// The window's behaviour (focus pause, Escape) as the desktop app and the browser page add it.
game::WindowBehaviour& AddWindow(GameRun& r);

// The running stream's head and power.
HeadNode& Head();
LavaBehaviour& Power();

}  // namespace scenario
