// One line per finished level attempt of a run ("level 3 complete 31.6s coins 150", "level 4
// fail 12.0s coins 0"), and the end of the run after a given number of completed levels. The
// time is the play time, from the switch to Playing to the win or the failure; the coins are
// what the claim credited. Lines go to stdout, not to the log, so a replay of the run's input
// logs exactly what the run logged.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/GameState.h"

namespace engine {
class World;
}
namespace ORVEX::Manager {
class GameManager;
}

namespace automation {

class LevelReport {
 public:
  // `levels`: the number of completed levels after which the run is done (none: never).
  explicit LevelReport(std::optional<int> levels, std::FILE* out = stdout, int maxFailsInARow = 0)
      : levels_(levels), out_(out), maxFails_(maxFailsInARow) {}

  // Looks at the game after every frame.
  void AfterFrame(engine::World& world);

  // The level count is reached, or a level failed `maxFailsInARow` times running (given up).
  bool Done() const { return (levels_ && completed_ >= *levels_) || GaveUp(); }
  bool GaveUp() const { return maxFails_ > 0 && failsInARow_ >= maxFails_; }
  int Completed() const { return completed_; }
  int Failed() const { return failed_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void Emit(const char* result, float seconds, int coins);

  std::optional<int> levels_;
  std::FILE* out_;
  std::vector<std::string> lines_;
  engine::Ref<ORVEX::Manager::GameManager> gm_;
  GameState last_ = GameState::None;
  bool running_ = false;  // a run of a level is under way (from Playing until its end)
  bool won_ = false;      // the run was won; the line waits for the claim
  int level_ = 0;         // level number of the run (0 for the first level)
  float started_ = 0.0f, ended_ = 0.0f;
  int moneyAtWin_ = 0;
  int completed_ = 0, failed_ = 0;
  int maxFails_ = 0, failsInARow_ = 0;
};

}  // namespace automation
