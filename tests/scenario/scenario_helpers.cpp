// Scenario runs over the real game.
#include "tests/scenario/scenario_helpers.h"

#include "tests/support/TempFiles.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "game/boot/WindowBehaviour.h"
#include "game/core/GameManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"

namespace fs = std::filesystem;

namespace scenario {

fs::path TempDir(const std::string& name) { return test_support::MakeTempDir("scenario-" + name); }

std::string ReadFile(const fs::path& file) { return test_support::ReadFile(file.string()); }

// Each saved value is an object keyed by its type, as in "Level": {"int": 3}. Parsing runs without
// exceptions, so malformed JSON, a missing key and a value of another type all yield the fallback.
int SavedInt(const fs::path& dataDir, const std::string& key, int fallback) {
  const nlohmann::json j = nlohmann::json::parse(ReadFile(dataDir / "prefs.json"), nullptr, false);
  if (!j.is_object() || !j.contains("values") || !j["values"].contains(key)) return fallback;
  const auto& v = j["values"][key];
  return v.contains("int") ? v["int"].get<int>() : fallback;
}

// With no frame budget given, two levels get 2 * 5400 + 600 = 11400 frames.
GameRun::GameRun(game::SessionOptions options, fs::path dataDir) {
  if (dataDir.empty()) {
    // current_test_info() is null outside a running test, so a run without its own directory must
    // be built inside one.
    dataDir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory passed in is not owned and survives the run, which lets a later run start on the
    // same saved progress.
    ownDir_ = true;
  }
  dataDir_ = dataDir;
  // Every run stops itself: a bot or a replay that cannot win ends at its frame budget and fails
  // there, instead of running into the test's timeout. A level takes at most a minute and a half
  // from the tap to the next level's start.
  if (!options.frames) options.frames = static_cast<std::int64_t>(options.levels.value_or(1)) * 90 * 60 + 10 * 60;
  if (options.assets.empty()) options.assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
  options.dataDir = dataDir_.string();
  options.terminalLog = false;
  options.levelLines = false;
  session_ = std::make_unique<game::GameSession>(options);
  // Emits for the frame about to be stepped, the same Frame() + 1 that Play() counts from, so a
  // "+0" line takes effect in the very next step.
  session_->beforeFrame.push_back([this](game::GameSession& s) {
    for (auto& p : scripts_) p->Emit(s.Frame() + 1);
  });
}

GameRun::~GameRun() {
  // The session saves its preferences as it ends, so it has to go before its directory does.
  End();
  if (ownDir_) fs::remove_all(dataDir_);
}

void GameRun::End() {
  // From here on session_ is null: stepping, State(), Visible() and Text() need a live session. A
  // second call does nothing.
  scripts_.clear();
  session_.reset();
}

bool GameRun::Start() {
  std::string error;
  const bool ok = session_->Start(error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

void GameRun::Frames(int n) {
  for (int i = 0; i < n; ++i) session_->Step();
}

int GameRun::UntilState(GameState s, int limit) {
  return Until([&] { return State() == s; }, limit);
}

int GameRun::UntilLogged(const std::string& text, int limit) {
  // Only a new occurrence counts, so text logged before the call does not end the wait.
  const int before = log_.Count(text);
  return Until([&] { return log_.Count(text) > before; }, limit);
}

// Rewrites relative frames as absolute ones: after frame 120 the base is 121, and "+3 move 300
// 400" becomes "124 move 300 400". Lines without a plus are skipped.
void GameRun::Play(const std::string& lines) {
  const std::int64_t base = session_->Frame() + 1;
  std::string text;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const size_t plus = line.find('+');
    if (plus == std::string::npos) continue;
    size_t end = plus + 1;
    // stol sets end to the number of characters it read, counted from just after the plus, hence
    // plus + 1 + end below.
    const long offset = std::stol(line.substr(end), &end);
    text += std::to_string(base + offset) + line.substr(plus + 1 + end) + "\n";
  }
  auto player = std::make_unique<engine::ScriptPlayer>();
  std::string error;
  // A failed assertion leaves only this function; the test goes on without the script.
  ASSERT_TRUE(player->Parse(text, "<scenario>", error)) << error;
  player->SetTapResolver(engine::ui::MakeTapResolver("[UI]"));
  scripts_.push_back(std::move(player));
}

glm::vec2 GameRun::Empty() const {
  return {static_cast<float>(session_->Options().width) * 0.5f, static_cast<float>(session_->Options().height) * 0.42f};
}

void GameRun::TapEmpty() {
  const glm::vec2 p = Empty();
  Play("+0 down " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n+1 up " + std::to_string(p.x) + " " +
       std::to_string(p.y));
}

int StartLevel(GameRun& r) {
  r.TapEmpty();
  return r.UntilState(GameState::Playing, 3 * 60);
}

int StartPlaying(GameRun& r) {
  if (!r.Start()) return -1;
  r.Frames(30);
  return StartLevel(r);
}

game::WindowBehaviour& AddWindow(GameRun& r) { return game::WindowBehaviour::AddTo(r.Session().World()); }

// Needs an active stream, as does Power(): the pointers are not checked.
HeadNode& Head() { return *Lava::Active->head(); }
LavaBehaviour& Power() { return *Lava::Active->behaviour(); }

GameState GameRun::State() const {
  auto* gm = session_->World().FindComponent<ORVEX::Manager::GameManager>(true);
  return gm ? gm->state : GameState::None;
}

bool GameRun::Visible(const std::string& path) const {
  return engine::ui::ScreenCenterOf(session_->World(), "[UI]", path).has_value();
}

std::string GameRun::Text(const std::string& path) const {
  engine::SceneObject* root = session_->World().Find("[UI]");
  engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
  auto* text = t ? t->Object().GetComponent<engine::Text>() : nullptr;
  // The marker puts the missing path into the failure message of a comparison.
  return text ? text->text : std::string("<no text at ") + path + ">";
}

void GameRun::ExpectNoErrors() const {
  // After End() only the log is checked; it belongs to the run and outlives the session.
  if (session_) EXPECT_EQ(session_->World().HookFailures(), 0);
  for (const auto& e : log_.Entries())
    if (e.level == engine::LogLevel::Error) ADD_FAILURE() << "frame " << e.frame << ": " << e.text;
}

}  // namespace scenario
