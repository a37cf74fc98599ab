// How hard a level is for a person: seeded runs of the player-like bot on one level, each ended
// at the win or the failure, and the table made of them (share of wins, median power left at the
// goal, and where the failing runs end: which hazard, how far along).
//
// A run is a whole game session started on the level, bounded by frames, so a level the bot can
// never finish still ends (as "no end").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace automation {

struct RunOutcome {
  bool won = false;
  float powerLeft = 0.0f;  // at the goal, for a win
  float along = 0.0f;      // share of the goal's distance the head had covered at the end
  // What ended a failing run: "spike", "cold pool", "off the ground", "ran dry" (the drain, no hazard),
  // "missed the vent" (ran dry past the goal's distance) or "no end" (the frame bound).
  std::string hazard;
  std::string spot;        // the obstacle that ended it, by name (empty when none)
  int frames = 0;
};

struct LevelFacts {
  int number = 0;          // 1 for the first level
  std::string title;       // from the level file's first comment line, e.g. "First steps"
  std::string teaches;     // the rest of that line
  float goalDistance = 0.0f;
};

// Numbers and titles of the levels of "Data/LevelFactory" under `assets`, in play order.
std::vector<LevelFacts> ReadLevelFacts(const std::string& assets);

// One player-like run of level `number` (1 for the first) with bot seed `seed`. `dataDir` is a
// scratch directory for the run's saved values (emptied first).
RunOutcome PlayLikeAPlayer(const std::string& assets, const std::string& dataDir, int number, std::uint64_t seed);

// The seed of run `run` (0 for the first) of level `number`: every level gets its own runs.
std::uint64_t RunSeed(int number, int run);

struct LevelDifficulty {
  LevelFacts level;
  int runs = 0, wins = 0;
  float medianPower = 0.0f;      // over the wins
  float medianFailAlong = 0.0f;  // over the failures
  // Failures by hazard, most first, e.g. {"spike", 30}.
  std::vector<std::pair<std::string, int>> failsBy;
  std::string deadliest;         // the obstacle that ended most failures, and how many
  int deadliestRuns = 0;

  float WinShare() const { return runs > 0 ? static_cast<float>(wins) / static_cast<float>(runs) : 0.0f; }
};

LevelDifficulty Summarise(const LevelFacts& level, const std::vector<RunOutcome>& runs);

// The table as markdown, one row per level.
std::string DifficultyTable(const std::vector<LevelDifficulty>& levels);
// The same numbers as CSV (level,title,runs,wins,win_share,median_power,median_fail_along),
// for the chart.
std::string DifficultyCsv(const std::vector<LevelDifficulty>& levels);

// One outcome as one line of text and back, so worker processes can hand them over.
std::string OutcomeLine(int number, int run, const RunOutcome& outcome);
bool ParseOutcomeLine(const std::string& line, int& number, int& run, RunOutcome& outcome);

}  // namespace automation
