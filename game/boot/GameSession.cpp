// Setting up and stepping one run of the game.
#include "game/boot/GameSession.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/FileText.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/services/Analytics.h"
#include "engine/ui/UiLayout.h"
#include "game/automation/AutoPlayer.h"
#include "game/automation/DragStretch.h"
#include "game/automation/LevelReport.h"
#include "game/automation/PlayerLikeBot.h"
#include "game/boot/GameFiles.h"
#include "game/boot/SessionFrame.h"
#include "game/boot/SessionServices.h"
#include "game/boot/WindowBehaviour.h"
#include "game/core/GameInfo.h"

namespace game {

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {}

GameSession::~GameSession() {
  if (started_) {
    SessionServices::Detach(*this);
    SaveProgress();
  }
  engine::Input::SetSource(nullptr);
  engine::Input::SetRecorder(nullptr);
  recorder_.Close();
  bot_.reset();
  report_.reset();
  world_.reset();
  engine::Input::Reset();
  if (terminal_) engine::Log::RemoveSink(terminal_.get());
  if (file_) engine::Log::RemoveSink(file_.get());
}

bool GameSession::ScriptPresses(int key) const {
  if (!scripted_) return false;
  for (const engine::ScriptPlayer::Line& line : script_.Lines())
    if (line.kind == engine::ScriptPlayer::Line::Kind::Key && line.key == key) return true;
  return false;
}

std::int64_t GameSession::Frame() const { return world_ ? world_->Frame() : 0; }

bool GameSession::Start(std::string& error) {
  namespace fs = std::filesystem;
  // A run starts from nothing: log lines count this run's frames, and the analytics service
  // writes into this run's data directory (several sessions may run in one process).
  engine::Log::SetFrame(0);
  engine::Analytics::Instance().Reset();
  if (options_.terminalLog) {
    terminal_ = std::make_unique<engine::TerminalSink>(isatty(1) != 0);
    engine::Log::AddSink(terminal_.get());
  }
  if (!options_.log.empty()) {
    file_ = std::make_unique<engine::FileSink>(options_.log);
    if (!file_->IsOpen()) {
      error = options_.log + ": cannot open the log file for writing";
      return false;
    }
    engine::Log::AddSink(file_.get());
  }

  // Input script first: a bad line stops the run before anything happens.
  if (!options_.script.empty() && options_.stretchDrags > 0.0f) {
    std::string text;
    if (!engine::ReadFileText(options_.script, text)) {
      error = options_.script + ": cannot open the script file";
      return false;
    }
    const std::string stretched = automation::StretchDrags(text, options_.stretchDrags, options_.seed);
    if (!script_.Parse(stretched, options_.script, error)) return false;
    scripted_ = true;
  } else if (!options_.script.empty()) {
    if (!script_.Load(options_.script, error)) return false;
    scripted_ = true;
  } else if (!options_.scriptText.empty()) {
    if (!script_.Parse(options_.scriptText, "<script>", error)) return false;
    scripted_ = true;
  }

  std::string assets = options_.assets;
  if (assets.empty()) assets = "Assets";
  std::error_code ec;
  if (!fs::is_directory(assets, ec)) {
    error = assets + ": the Assets folder does not exist (use --assets DIR)";
    return false;
  }
  engine::Assets::Instance().SetRoot(assets);
  engine::Application::SetDataPath(assets);
  engine::Application::SetProductName(kProductName);

  dataDir_ = options_.dataDir.empty() ? engine::Application::DefaultDataDirectory(kProductName) : options_.dataDir;
  engine::Application::SetPersistentDataPath(dataDir_);
  std::string prefsProblem;
  if (!engine::Preferences::Instance().Open(dataDir_, &prefsProblem)) NoteFailure("progress is not saved: " + prefsProblem);
  if (options_.startLevel) engine::Preferences::Instance().SetInt("Level", *options_.startLevel);

  engine::Random::Seed(options_.seed);
  engine::Screen::SetSize(options_.width, options_.height);
  engine::Application::ResetQuit();
  engine::Time::SetTimeScale(1.0f);

  world_ = std::make_unique<engine::World>();
  if (options_.fixedDt)
    world_->SetFixedFrameTime(*options_.fixedDt);
  else if (options_.headless)
    world_->SetFixedFrameTime(1.0f / 60.0f);

  if (scripted_) {
    // "tap Setting/SettingBtn": the centre of that node under the UI root.
    script_.SetTapResolver(engine::ui::MakeTapResolver("[UI]"));
    engine::Input::SetSource([this](std::int64_t f) { script_.Emit(f); });
  }
  if (options_.autoplay && options_.likeAPlayer)
    bot_ = std::make_unique<automation::PlayerLikeBot>(options_.seed);
  else if (options_.autoplay)
    bot_ = std::make_unique<automation::AutoPlayer>();
  if (options_.autoplay || options_.levels)
    // The exact bot gives up on a level it failed five times running: its play is deterministic,
    // so it would only fail the same way again. A player-like bot is given more tries.
    report_ = std::make_unique<automation::LevelReport>(options_.levels, options_.levelLines ? stdout : nullptr,
                                                        !options_.autoplay ? 0 : options_.likeAPlayer ? 20 : 5);
  if (!options_.record.empty()) {
    if (!recorder_.Open(options_.record)) {
      error = options_.record + ": cannot open the recording file for writing";
      return false;
    }
    engine::Input::SetRecorder([this](std::int64_t f, const engine::InputEvent& e) { recorder_.Record(f, e); });
  }

  SessionServices::Attach(*this);
  world_->SetFrame(SessionFrame(*this));
  started_ = true;

  std::unique_ptr<engine::Font> checkedFont;
  if (!options_.scene.empty()) {
    GameFilesCheck files = CheckGameFiles();
    if (!files.fatal.empty()) {
      error = files.fatal;
      return false;
    }
    failures_ += static_cast<int>(files.problems.size());  // each one logged where it was found
    checkedFont = std::move(files.font);
  }
  if (!options_.scene.empty() && !engine::Assets::Instance().LoadScene(*world_, options_.scene)) {
    error = "cannot load the scene " + options_.scene + ": " + engine::Assets::Instance().LastError();
    return false;
  }
  SessionServices::FinishAttach(*this, std::move(checkedFont));
  return true;
}

bool GameSession::Step(float dt) {
  if (finished_ || !world_) return false;
  world_->Tick(dt);  // the whole frame: SessionFrame's list
  return !finished_;
}

int GameSession::RunHeadless() {
  // The sound device plays in real time, so a game with sound keeps to it: running ahead would
  // pile the sounds of many frames on top of each other. A frame more than a frame late starts
  // the schedule afresh instead of hurrying the next ones, so sounds never come closer together
  // than in the game by more than a frame.
  using Clock = std::chrono::steady_clock;
  const auto frameTime = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(options_.fixedDt.value_or(1.0f / 60.0f)));
  Clock::time_point due = Clock::now();
  // A script's Escape does what Escape does in a window: it closes the settings, or quits from
  // Ready. (A headless run has no focus to lose, so that is all the behaviour adds here.)
  if (scripted_) WindowBehaviour::AddTo(*world_);
  while (true) {
    if (options_.wantAudio) {
      std::this_thread::sleep_until(due);
      due += frameTime;
      if (const Clock::time_point now = Clock::now(); now > due) due = now;
    }
    if (!Step()) break;
  }
  if (!SessionServices::WriteFinalScreenshot(*this)) NoteFailure("cannot write the screenshot " + options_.screenshot);
  if (report_ && report_->GaveUp()) return 1;
  if (failures_ > 0) return 1;
  return world_ && world_->HookFailures() > 0 ? 1 : 0;
}

void GameSession::SaveForExit() {
  if (!started_) return;
  engine::AudioService::Instance().Shutdown();
  SaveProgress();
  recorder_.Close();
  std::fflush(nullptr);  // stdout and every file the log, the analytics and the tools write
}

void GameSession::SaveProgress() {
  // Every frame already saves what it changed; a change made after the last frame's save, or a
  // save that failed, is written (or tried once more) here. Nothing changed: nothing is written.
  engine::Preferences& prefs = engine::Preferences::Instance();
  if (prefs.Dirty()) prefs.Save();
}

void GameSession::NoteFailure(const std::string& what) {
  ++failures_;
  engine::Log::Error(what);
}

}  // namespace game
