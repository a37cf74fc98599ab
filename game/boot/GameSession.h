// One run of the game: sets up the log, the player's data, the assets, the random source and
// the world with its engine services, loads the main scene and steps frames. The app, the
// scenario tests and the bot all run the game through it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"

namespace automation {
class Player;
class LevelReport;
}  // namespace automation

namespace game {

struct SessionOptions {
  bool headless = true;
  int width = 540, height = 960;
  std::optional<std::int64_t> frames;
  std::optional<float> fixedDt;  // headless defaults to 1/60
  std::uint64_t seed = 0;
  std::string script, record;
  std::string scriptText;        // a script given inline (tests); used when `script` is empty
  float stretchDrags = 0.0f;     // > 0: the script's sideways drags go this share further or shorter
                                 // (automation::StretchDrags, seeded by `seed`)
  bool autoplay = false;
  bool likeAPlayer = false;      // with autoplay: the player-like bot, seeded from `seed`
  std::optional<int> levels;     // stop after this many completed levels (with the bot or a script)
  std::optional<int> startLevel; // saved "Level" to start from (overrides the data dir's)
  bool levelLines = true;        // with autoplay or levels: a line per finished level on stdout
  std::string dataDir, assets, log;
  std::string screenshot, shotsDir;
  int every = 60;
  bool reducedMotion = false;
  bool terminalLog = true;       // print the log to the terminal
  bool wantAudio = false;        // open a sound device (a window, or headless with --sound)
  bool audioAfterFirstFrame = false;  // the device opens and its clips are made after the first frame
  bool window = false;           // a window's GL context is current: draw into it
  std::string scene = "Scenes/Main";
};

class GameSession {
 public:
  explicit GameSession(SessionOptions options);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Sets everything up, checks the game's files and loads the scene. False with a one-line
  // message when the run cannot start (a bad script line, a missing scene, panel layout or every
  // level broken): nothing has been played then.
  bool Start(std::string& error);
  // One frame of `dt` real seconds (ignored with a fixed frame time). False when the run is over
  // (frame limit, quit, the bot's level count).
  bool Step(float dt = 1.0f / 60.0f);
  // Steps until the run is over; returns the process exit code. With sound the frames keep to
  // real time (see the definition); with a script, its Escape works as in a window.
  int RunHeadless();
  // Everything the run still owes to files, done now rather than in the teardown (RunHeadless has
  // written the final screenshot): the sound device closed (a driver that writes the mix to a
  // file finishes it), changed progress saved, the recording and every open output flushed. After it the process may end without
  // taking the session apart object by object (the app's quick exit); the teardown still works
  // and finds nothing left to write.
  void SaveForExit();

  engine::World& World() { return *world_; }
  const SessionOptions& Options() const { return options_; }
  std::int64_t Frame() const;
  bool Finished() const { return finished_; }
  void RequestStop() { finished_ = true; }

  // Something the run was asked for could not be done (a screenshot not written, progress kept in
  // memory only, a game file it plays on without): logged as an error, and a headless run then
  // ends non-zero instead of reporting success.
  void NoteFailure(const std::string& what);
  int Failures() const { return failures_; }

  // Hooks that engine services and tools add to a session (renderer, bot, window).
  std::vector<std::function<void(GameSession&)>> afterFrame;
  std::vector<std::function<void(GameSession&)>> beforeFrame;

  // The input script presses `key` somewhere (a headless run draws for the screenshot key then).
  bool ScriptPresses(int key) const;

  // The directory the preferences and analytics of this run live in.
  const std::string& DataDir() const { return dataDir_; }

  // The self-playing bot (with autoplay) and the per-level report (with autoplay or levels).
  automation::Player* Bot() const { return bot_.get(); }
  automation::LevelReport* Report() const { return report_.get(); }

 private:
  void SaveProgress();

  SessionOptions options_;
  std::string dataDir_;
  std::unique_ptr<engine::TerminalSink> terminal_;
  std::unique_ptr<engine::FileSink> file_;
  std::unique_ptr<engine::World> world_;
  engine::ScriptPlayer script_;
  engine::ScriptRecorder recorder_;
  std::unique_ptr<automation::Player> bot_;
  std::unique_ptr<automation::LevelReport> report_;
  bool scripted_ = false;
  bool finished_ = false;
  bool started_ = false;
  int failures_ = 0;
};

}  // namespace game
