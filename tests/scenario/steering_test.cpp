// Steering as a player meets it, through scripted pointer events on the real game: a gesture
// turns the same at every frame rate, a tenth of the screen dragged over a third of a second
// turns the stream by a clear but modest angle on every screen, a trembling finger does not
// steer, lava that leaves the ground ends the run at once, and a whole level played at 30, 60
// or 120 Hz meets the same obstacles at the same moments and is won.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;

namespace {

constexpr float kDegrees = 57.29578f;


// A finger's sideways path in time: from (t, x) to the next (t, x) it moves in a straight line;
// x is a fraction of the screen's width, t seconds from the press.
struct Gesture {
  std::vector<std::pair<float, float>> points;
  float XAt(float t) const {
    if (t <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i)
      if (t <= points[i].first) {
        const auto [t0, x0] = points[i - 1];
        const auto [t1, x1] = points[i];
        return x0 + (x1 - x0) * (t - t0) / (t1 - t0);
      }
    return points.back().second;
  }
  float End() const { return points.back().first; }
};

struct Screen {
  int w, h;
};

game::SessionOptions At(Screen s, int hz) {
  game::SessionOptions o;
  o.width = s.w;
  o.height = s.h;
  o.fixedDt = 1.0f / static_cast<float>(hz);
  return o;
}

// The gesture as script lines at `hz` frames per second: a press, one move per frame, a release.
std::string ScriptOf(const Gesture& g, Screen s, int hz) {
  const float y = 0.42f * static_cast<float>(s.h);
  auto px = [&](float fraction) { return std::to_string(fraction * static_cast<float>(s.w)); };
  std::ostringstream out;
  out << "+0 down " << px(g.XAt(0.0f)) << " " << y << "\n";
  const int frames = static_cast<int>(std::lround(g.End() * static_cast<float>(hz)));
  for (int f = 1; f <= frames; ++f) out << "+" << f << " move " << px(g.XAt(static_cast<float>(f) / hz)) << " " << y << "\n";
  return out.str();
}

// The turn step of the scene's head, read from the last run.
float g_step = 0.0f;

// Starts level 1 at `hz`, plays the gesture through the script player and answers the heading
// when it is over.
float HeadingAfter(const Gesture& g, Screen s, int hz) {
  GameRun r(At(s, hz));
  if (!r.Start()) return NAN;
  g_step = Head().addValue;
  r.TapEmpty();
  EXPECT_GT(r.UntilState(GameState::Playing, 3 * hz), 0);
  r.Play(ScriptOf(g, s, hz));
  r.Frames(static_cast<int>(std::lround(g.End() * static_cast<float>(hz))) + 2);
  EXPECT_EQ(r.State(), GameState::Playing);
  r.ExpectNoErrors();
  return Head().angle;
}

// A tenth of the screen's width to the right over 0.3 s, from the middle.
const Gesture kReferenceDrag{{{0.0f, 0.5f}, {0.1f, 0.5f}, {0.4f, 0.6f}, {0.5f, 0.6f}}};

// A recorded 60 Hz run's pointer events as a screen refreshing `hz` times a second reports
// them: each event in the first frame that starts at or after its moment (at 30 Hz a press
// and the start of its drag often share one), a release never in its press's frame. Between
// events the finger stays where it was, as it does on a touch screen.
std::string Resampled(const std::string& recorded60, int hz) {
  std::istringstream in(recorded60);
  std::ostringstream out;
  std::string line;
  long long lastFrame = 0, downFrame = -1;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    long long frame = 0;
    std::string verb;
    if (line.empty() || line[0] == '#' || !(words >> frame >> verb)) continue;
    // Frame k starts at (k - 1) / hz seconds; the event happened at (frame - 1) / 60.
    long long at = std::max(lastFrame, ((frame - 1) * hz + 59) / 60 + 1);
    if (verb == "up" && at <= downFrame) at = downFrame + 1;
    if (verb == "down") downFrame = at;
    lastFrame = at;
    std::string rest;
    std::getline(words, rest);
    out << at << " " << verb << rest << "\n";
  }
  return out.str();
}

// The obstacles a run touched until it was won, each with the moment in seconds.
using Contacts = std::vector<std::pair<std::string, float>>;

Contacts ContactsUntilWon(GameRun& r, int hz) {
  Contacts touched;
  if (!r.Start()) return touched;
  EXPECT_GT(r.UntilState(GameState::Complete, 40 * hz), 0) << hz << " Hz: the level was not won";
  for (const engine::CaptureSink::Entry& e : r.Log().Entries())
    if (e.text.find("碰撞到岩浆") != std::string::npos)
      touched.push_back({e.text, static_cast<float>(e.frame - 1) / static_cast<float>(hz)});
  r.ExpectNoErrors();
  return touched;
}

}  // namespace

// The exact bot's winning play of level 1, recorded at 60 Hz, replayed at 30, 60 and 120 Hz as
// those screens would report the same fingers: the stream eats the same stones in the same order
// at the same moments, to a frame of the slowest rate, and reaches the goal.
TEST(Steering, AWholeLevelPlayedAtEveryFrameRateMeetsTheSameObstaclesAndIsWon) {
  const std::filesystem::path dir = TempDir("every-rate");
  game::SessionOptions bot = At({540, 960}, 60);
  bot.autoplay = true;
  bot.record = (dir / "bot.txt").string();
  Contacts played;
  {
    GameRun r(bot);
    played = ContactsUntilWon(r, 60);
  }
  const std::string recorded = ReadFile(dir / "bot.txt");
  std::filesystem::remove_all(dir);
  ASSERT_GE(played.size(), 6u) << "the bot's run ate a few stones and reached the goal";
  for (const int hz : {30, 60, 120}) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    game::SessionOptions o = At({540, 960}, hz);
    o.scriptText = Resampled(recorded, hz);
    o.frames = 45 * hz;
    GameRun r(o);
    const Contacts replayed = ContactsUntilWon(r, hz);
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(replayed[i].first, played[i].first) << "contact " << i;
      EXPECT_NEAR(replayed[i].second, played[i].second, 1.0f / 30.0f + 0.001f) << played[i].first;
    }
  }
}

TEST(Steering, TheSameGestureTurnsTheSameAtEveryFrameRate) {
  // Right a tenth, a slow drift back, then a quick sweep left of a ninth: the per-frame rule
  // turned a 120 Hz screen twice as far as a 60 Hz one on every part of this.
  const Gesture g{{{0.0f, 0.5f}, {0.2f, 0.5f}, {0.5f, 0.6f}, {0.9f, 0.6f}, {1.9f, 0.585f}, {2.0f, 0.585f}, {2.1f, 0.474f},
                   {2.4f, 0.474f}}};
  const Screen phone{540, 960};
  const float at60 = HeadingAfter(g, phone, 60);
  const float step = g_step;
  for (int hz : {30, 120}) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    EXPECT_NEAR(HeadingAfter(g, phone, hz), at60, step * 1.01f) << "60 Hz ends at " << at60;
  }
  // The reference drag alone, at each rate.
  const float ref60 = HeadingAfter(kReferenceDrag, phone, 60);
  for (int hz : {30, 120}) EXPECT_NEAR(HeadingAfter(kReferenceDrag, phone, hz), ref60, step * 1.01f) << hz << " Hz";
}

TEST(Steering, ATenthOfTheScreenOverAThirdOfASecondTurnsTwentyToFortyDegrees) {
  const Screen screens[] = {{540, 960}, {1170, 2532}, {1080, 2400}, {828, 1792}, {390, 844}, {768, 1024}};
  for (const Screen s : screens)
    for (int hz : {30, 60, 120}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " at " + std::to_string(hz) + " Hz");
      const float degrees = HeadingAfter(kReferenceDrag, s, hz) * kDegrees;
      EXPECT_GE(degrees, 20.0f);
      EXPECT_LE(degrees, 40.0f);
    }
}

TEST(Steering, AFingerTremblingByAPixelOrTwoDoesNotSteer) {
  // On the narrowest screen a pixel is the largest share of the width.
  const Screen s{390, 844};
  const float px = 1.0f / static_cast<float>(s.w);
  Gesture tremble{{{0.0f, 0.5f}}};
  // Two pixels either way and back, a little uneven, for a second and a half.
  for (int i = 1; i <= 30; ++i) tremble.points.push_back({0.05f * static_cast<float>(i), 0.5f + px * static_cast<float>((i * 7) % 5 - 2)});
  for (int hz : {30, 60, 120}) EXPECT_EQ(HeadingAfter(tremble, s, hz), 0.0f) << hz << " Hz";
}

TEST(Steering, LavaThatLeavesTheGroundEndsTheRunWithinASecond) {
  constexpr float kGroundHalfWidth = 8.0f;
  for (const float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0 ? "right" : "left");
    const Screen s{540, 960};
    GameRun r(At(s, 60));
    ASSERT_TRUE(r.Start());
    r.TapEmpty();
    ASSERT_GT(r.UntilState(GameState::Playing, 3 * 60), 0);
    // A firm drag to one side, then held: the stream heads for the sea.
    r.Play(ScriptOf(Gesture{{{0.0f, 0.5f}, {0.3f, 0.5f + side * 0.18f}}}, s, 60));
    int overEdge = -1, frames = 0;
    const int failedAfter = r.Until([&] {
      ++frames;
      if (overEdge < 0 && std::fabs(Head().GetTransform().Position().z) > kGroundHalfWidth) overEdge = frames;
      return r.State() == GameState::Fail;
    }, 20 * 60);
    ASSERT_GT(failedAfter, 0) << "the run never failed; the head is at z " << Head().GetTransform().Position().z;
    ASSERT_GT(overEdge, 0) << "the run failed before the lava left the ground";
    EXPECT_LE(failedAfter - overEdge, 60) << "frames over the sea before the run ended";
    EXPECT_EQ(r.Log().Count(side > 0 ? "EdgeRight碰撞到岩浆" : "EdgeLeft碰撞到岩浆"), 1);
    r.Frames(2);
    EXPECT_EQ(r.Text("Fail/Reason"), "off the ground");
    r.ExpectNoErrors();
  }
}
