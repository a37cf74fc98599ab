// The difficulty tool's texts: an outcome as the line a worker process hands over and back (its
// numbers as a stream writes them), and the markdown and CSV rows of a level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/automation/Difficulty.h"

namespace {

automation::RunOutcome Outcome(bool won, float power, float along, int frames, std::string hazard, std::string spot) {
  automation::RunOutcome r;
  r.won = won;
  r.powerLeft = power;
  r.along = along;
  r.frames = frames;
  r.hazard = std::move(hazard);
  r.spot = std::move(spot);
  return r;
}

// Parsing starts from the expected text, not from what OutcomeLine just wrote, so a writer and a
// reader that drift apart in the same way still fail.
TEST(DifficultyTextTest, AnOutcomeGoesOverAsOneLineAndBack) {
  struct Case {
    automation::RunOutcome outcome;
    const char* line;
  };
  // Fields are number, run, won as 1 or 0, power, along, frames, hazard and spot, split by tabs.
  // Floats keep six significant digits, so 0.3333333 becomes 0.333333. An empty hazard or spot
  // still keeps its tab.
  const Case cases[] = {
      {Outcome(true, 12.5f, 1.0f, 600, "", ""), "3\t2\t1\t12.5\t1\t600\t\t"},
      {Outcome(false, 0.0f, 0.3333333f, 1200, "spike", "Spike (3)"), "3\t2\t0\t0\t0.333333\t1200\tspike\tSpike (3)"},
      {Outcome(true, 1234567.0f, 0.000012f, 7, "", ""), "3\t2\t1\t1.23457e+06\t1.2e-05\t7\t\t"},
      {Outcome(false, 2.0f, 0.5f, 90, "ran dry", ""), "3\t2\t0\t2\t0.5\t90\tran dry\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(automation::OutcomeLine(3, 2, c.outcome), c.line);
    int number = 0, run = 0;
    automation::RunOutcome back;
    ASSERT_TRUE(automation::ParseOutcomeLine(c.line, number, run, back)) << c.line;
    EXPECT_EQ(number, 3);
    EXPECT_EQ(run, 2);
    EXPECT_EQ(back.won, c.outcome.won) << c.line;
    // Text is compared because the floats may lose digits: 1234567 goes over as 1.23457e+06 and
    // comes back as 1234570, which prints the same again.
    EXPECT_EQ(automation::OutcomeLine(number, run, back), c.line) << "the line read back is written the same";
    EXPECT_EQ(back.hazard, c.outcome.hazard) << c.line;
    EXPECT_EQ(back.spot, c.outcome.spot) << c.line;
  }
  int number = 0, run = 0;
  automation::RunOutcome r;
  // Refused are an empty line, six fields instead of eight, a word in place of the power, and
  // eight fields that are all empty.
  for (const char* bad : {"", "3\t2\t1\t12.5\t1\t600", "3\t2\t1\tlots\t1\t600\t\t", "\t\t\t\t\t\t\t"})
    EXPECT_FALSE(automation::ParseOutcomeLine(bad, number, run, r)) << bad;
}

TEST(DifficultyTextTest, ALevelsRowInTheTableAndTheCsv) {
  automation::LevelDifficulty d;
  d.level.number = 4;
  d.level.title = "First steps";
  d.level.teaches = "stones straight ahead";
  d.runs = 40;
  d.wins = 30;
  // This and the 0.625 below are exact ties in binary and round to the even digit in the table:
  // 17.2 and 62%. The CSV keeps 17.25 and 0.625.
  d.medianPower = 17.25f;
  d.medianFailAlong = 0.625f;
  d.failsBy = {{"spike", 7}, {"cold pool", 3}};
  d.deadliest = "Spike (2)";
  d.deadliestRuns = 5;
  // With no wins there is no median power to show, so the table prints a dash, as it does for the
  // unset deadliest spot.
  automation::LevelDifficulty none;
  none.level.number = 5;
  none.level.title = "Gap";
  none.runs = 2;
  const std::string table = automation::DifficultyTable({d, none});
  EXPECT_EQ(table,
            "| # | Name | Teaches | Runs | Win | Power at goal | Failures end by | Failures end at | Deadliest |\n"
            "|---|---|---|---|---|---|---|---|---|\n"
            "| 4 | First steps | stones straight ahead | 40 | 75% | 17.2 | spike 7, cold pool 3 | 62% | Spike (2) (5) |\n"
            "| 5 | Gap |  | 2 | 0% | - |  | 0% | - |\n");
  EXPECT_EQ(automation::DifficultyCsv({d}),
            "level,title,runs,wins,win_share,median_power,median_fail_along\n"
            "4,\"First steps\",40,30,0.750,17.25,0.625\n");
}

}  // namespace
