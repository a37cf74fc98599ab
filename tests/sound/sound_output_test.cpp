// Level 1 played by the bot through the real executable, headless, with OpenAL Soft writing the
// mix it plays to a WAV file (its wave driver, chosen by a configuration file): every stone eaten
// is heard, and the music plays under the level.
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sound/mix_analysis_helpers.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TempFiles.h"

namespace {

// One line of the game's log: "<frame> <level> <text>".
struct LogLine {
  long frame = 0;
  std::string text;
};

std::vector<LogLine> ReadLog(const std::string& path) {
  std::vector<LogLine> lines;
  for (const std::string& raw : test_support::SplitLines(test_support::ReadFile(path))) {
    std::istringstream in(raw);
    LogLine line;
    std::string level;
    if (!(in >> line.frame >> level)) continue;
    std::getline(in >> std::ws, line.text);
    lines.push_back(line);
  }
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Level 1 played by the bot for `frames` frames with the mix written to `dir`/mix.wav and the
// log to `dir`/game.log.
void PlayLevelOneAndRecord(test_support::TempDir& dir, int frames) {
  const std::string wav = dir.File("mix.wav");
  test_support::WriteFile(dir.File("alsoft.conf"),
                          "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                          "[wave]\nfile = " + wav + "\n");
  setenv("ALSOFT_CONF", dir.File("alsoft.conf").c_str(), 1);
  const std::string command = std::string(EMBER_EXECUTABLE) + " --headless --sound --autoplay --frames " +
                              std::to_string(frames) + " --assets " + test_support::SourceAssets() + " --data-dir " +
                              dir.File("data") + " --log " + dir.File("game.log") + " > " + dir.File("out.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test_support::ReadFile(dir.File("out.txt"));
}

TEST(SoundThroughTheRealOutput, EveryStoneEatenIsHeardAndTheMusicPlaysUnderTheLevel) {
  test_support::TempDir dir("sound");
  const std::string wav = dir.File("mix.wav");
  // Level 1 ends about frame 1370; the run stops before the eruption and the reward.
  PlayLevelOneAndRecord(dir, 1440);
  if (HasFatalFailure()) return;

  // What the log says happened with a sound: play starting, each stone eaten, a low-power
  // warning should the bot's play ever come to one.
  std::vector<double> events;
  bool throughTheDevice = false, won = false;
  for (const LogLine& line : ReadLog(dir.File("game.log"))) {
    if (StartsWith(line.text, "Audio: playing through OpenAL")) throughTheDevice = true;
    if (line.text == "游戏Complete") won = true;
    if (line.text == "切换到playing" || StartsWith(line.text, "补充能量") || StartsWith(line.text, "Low power:"))
      events.push_back(line.frame / 60.0);
  }
  ASSERT_TRUE(throughTheDevice) << "the sound device did not open";
  ASSERT_TRUE(won) << "the bot did not finish level 1 within the frames";
  ASSERT_GE(events.size(), 6u) << "too few stones eaten to tell anything";

  mix_analysis::Mix mix;
  std::string error;
  ASSERT_TRUE(mix_analysis::ReadMix(wav, mix, error)) << error;
  const std::vector<double> onsets = mix_analysis::FindOnsets(mix);
  ASSERT_EQ(onsets.size(), events.size()) << "heard at " << ::testing::PrintToString(onsets)
                                          << " for play and stones at (game seconds) "
                                          << ::testing::PrintToString(events);
  // The frames keep to real time, late but never early, so the sounds are spaced at least as far
  // apart as the events were in the game (one frame and one mixing period of slack; the start of
  // play swells in and is heard up to half a second after it begins).
  for (size_t i = 1; i < onsets.size(); ++i)
    EXPECT_GE(onsets[i] - onsets[i - 1], events[i] - events[i - 1] - (i == 1 ? 0.6 : 0.1)) << "sound " << i;

  // Between the effects, once they have died away, the music is there.
  int musicSpans = 0;
  for (size_t i = 1; i < onsets.size(); ++i) {
    const double from = onsets[i - 1] + 0.6, to = onsets[i] - 0.1;
    if (to - from < 0.2) continue;
    ++musicSpans;
    EXPECT_GT(mix_analysis::Rms(mix, from, to), 0.02f) << "between " << from << " and " << to << " s";
  }
  EXPECT_GE(musicSpans, static_cast<int>(onsets.size()) - 2);
}

// The win: the overview's explosion (its vibration starts and stops with it in the log), then the
// reward claimed and twenty coins landing in the counter within about two thirds of a second, most
// of them a frame or two apart. Summed at full level their rings would clip; the burst must stay
// clear of full scale and no louder than the explosion, which tops the mix.
TEST(SoundThroughTheRealOutput, TheCoinBurstOfAWinStaysUnderFullScaleAndUnderTheExplosion) {
  test_support::TempDir dir("sound");
  // The explosion starts about frame 1510 and the last coin lands about frame 1795.
  PlayLevelOneAndRecord(dir, 1850);
  if (HasFatalFailure()) return;

  double explosionFrom = -1.0, explosionTo = -1.0;
  for (const LogLine& line : ReadLog(dir.File("game.log"))) {
    if (line.text == "haptics: continuous 10s") explosionFrom = line.frame / 60.0;
    if (line.text == "haptics: stop" && explosionFrom >= 0.0) explosionTo = line.frame / 60.0;
  }
  ASSERT_GE(explosionFrom, 0.0) << "the explosion did not play within the frames";
  ASSERT_GT(explosionTo, explosionFrom) << "the explosion did not end within the frames";

  mix_analysis::Mix mix;
  std::string error;
  ASSERT_TRUE(mix_analysis::ReadMix(dir.File("mix.wav"), mix, error)) << error;
  // The complete panel shows as the explosion ends, to the music alone until the bot claims.
  const double panelFrom = explosionTo + 0.1, claimFrom = explosionTo + 0.5;
  ASSERT_GT(mix.Seconds(), claimFrom + 2.0) << "the recording stops before the reward";
  const float music = mix_analysis::Rms(mix, panelFrom, claimFrom);
  const float burst = mix_analysis::LoudestRms(mix, claimFrom, mix.Seconds(), 0.25);
  const float explosion = mix_analysis::LoudestRms(mix, explosionFrom, explosionTo, 0.25);
  ASSERT_GT(music, 0.02f) << "no music under the complete panel";
  ASSERT_GT(burst, 1.5f * music) << "no coin burst heard after the claim";

  const float burstPeak = mix_analysis::Peak(mix, claimFrom, mix.Seconds());
  EXPECT_LT(burstPeak, 0.95f) << "the coin burst reaches full scale";
  EXPECT_LT(burstPeak, mix_analysis::Peak(mix, explosionFrom, explosionTo));
  EXPECT_LT(burst, explosion) << "the coin burst is louder than the explosion";
}

}  // namespace
