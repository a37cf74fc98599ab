// Level lines from the game's state, level and balance.
#include "game/automation/LevelReport.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"

namespace automation {

using ORVEX::Manager::GameManager;
using ORVEX::Manager::LevelManager;
using ORVEX::Manager::MoneyManager;

void LevelReport::AfterFrame(engine::World& world) {
  // Looked up again each frame until a manager exists; until then nothing is recorded and `last_`
  // stays as it was.
  if (!gm_) gm_ = world.FindComponent<GameManager>(true);
  GameManager* gm = gm_.Get();
  if (!gm) return;
  const GameState state = gm->state;
  const int level = LevelManager::Instance().Level();
  if (state != last_) {
    // Resuming from Pause is the same run going on.
    if (state == GameState::Playing && last_ != GameState::Pause && !won_) {
      // The `won_` test above keeps a new run from starting before the claim, which would
      // overwrite the level and times the waiting line needs.
      running_ = true;
      level_ = level;
      started_ = engine::Time::GameTime();
    } else if (state == GameState::Complete && running_) {
      running_ = false;
      won_ = true;
      ended_ = engine::Time::GameTime();
      // The claim's coins are the difference from this balance: 500 here and 650 after the claim
      // print "coins 150".
      moneyAtWin_ = MoneyManager::Instance().Money();
    } else if (state == GameState::Fail && running_) {
      running_ = false;
      ++failed_;
      ++failsInARow_;
      Emit("fail", engine::Time::GameTime() - started_, 0);
    }
    // Stored on every change, Pause included, so that resuming can be told from a fresh start.
    last_ = state;
  }
  // The claim pays and then moves to the next level.
  if (won_ && level != level_) {
    won_ = false;
    ++completed_;
    failsInARow_ = 0;
    Emit("complete", ended_ - started_, MoneyManager::Instance().Money() - moneyAtWin_);
  }
}

void LevelReport::Emit(const char* result, float seconds, int coins) {
  char line[96];
  // Levels count from 0 inside, so `level_` 2 prints as "level 3".
  std::snprintf(line, sizeof line, "level %d %s %.1fs coins %d", level_ + 1, result, seconds, coins);
  lines_.emplace_back(line);
  if (out_) {
    std::fprintf(out_, "%s\n", line);
    std::fflush(out_);
  }
}

}  // namespace automation
