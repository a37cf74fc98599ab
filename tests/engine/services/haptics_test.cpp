// Haptics: the player's switch read from preferences, what reaches the device or the log, and the
// continuous buzz ending through Update.
#include "engine/services/Haptics.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "../../support/TempFiles.h"

namespace {

using engine::CaptureSink;
using engine::HapticPattern;
using engine::Haptics;
using engine::LogLevel;
using engine::Preferences;
using Kind = engine::Haptics::Event::Kind;

// Exercises the haptics singleton through its public calls and checks the result in three places:
// the milliseconds passed to a fake device, the captured log lines, and the singleton's own event
// record. The on/off switch is stored in the preferences singleton, so both objects are reset
// around each test to keep state from leaking. Timed behaviour has no real clock: a continuous
// buzz moves on only when a test calls Update with a number of seconds.
constexpr HapticPattern kAllPatterns[] = {
    HapticPattern::Selection,   HapticPattern::Success,     HapticPattern::Warning,
    HapticPattern::Failure,     HapticPattern::LightImpact, HapticPattern::MediumImpact,
    HapticPattern::HeavyImpact, HapticPattern::RigidImpact, HapticPattern::SoftImpact,
};

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::Instance().Reset();
    // Clears the device, events and running buzz a previous test may have left in the shared
    // instance.
    haptics.Reset();
  }
  void TearDown() override {
    haptics.Reset();
    Preferences::Instance().Reset();
  }
  void UseDevice() {
    // The callback captures the fixture, so it must not stay installed after the test; the reset
    // in TearDown comes before the fixture is destroyed.
    haptics.SetDevice([this](int ms) { vibrations.push_back(ms); });
  }

  Haptics& haptics = Haptics::Instance();
  std::vector<int> vibrations;
};

TEST_F(HapticsTest, EnabledFollowsTheSavedKey) {
  struct Case {
    const char* name;
    const char* values;  // the "values" object of prefs.json
    bool enabled;
  };
  // Only the integer 1 counts as on: 0 and 2 both read as off. A missing key or a value of another
  // type falls back to on.
  const Case cases[] = {
      {"no key", "{}", true},
      {"on", R"({"VibratorEnable": {"int": 1}})", true},
      {"off", R"({"VibratorEnable": {"int": 0}})", false},
      {"other number", R"({"VibratorEnable": {"int": 2}})", false},
      {"stored as text", R"({"VibratorEnable": {"string": "0"}})", true},  // not an int: the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::WriteFile(dir.File("prefs.json"), std::string(R"({"format": 1, "values": )") + c.values + "}");
    // The store is shared between cases, so the values loaded by the previous case have to go
    // before the next file is opened.
    Preferences::Instance().Reset();
    ASSERT_TRUE(Preferences::Instance().Open(dir.Path()));
    EXPECT_EQ(haptics.Enabled(), c.enabled);
  }
}

TEST_F(HapticsTest, SetEnabledIsSavedForTheNextRun) {
  test_support::TempDir dir;
  Preferences& prefs = Preferences::Instance();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  haptics.SetEnabled(false);
  EXPECT_FALSE(haptics.Enabled());
  // The fallback of -1 is neither saved value, so a key that was never written cannot pass for
  // off.
  EXPECT_EQ(prefs.GetInt("VibratorEnable", -1), 0);
  ASSERT_TRUE(prefs.SaveIfDirty());
  // Reset followed by Open stands in for a restart: the value now has to come from the file, not
  // from memory.
  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_FALSE(haptics.Enabled());
  haptics.SetEnabled(true);
  EXPECT_EQ(prefs.GetInt("VibratorEnable", -1), 1);
  EXPECT_TRUE(haptics.Enabled());
}

TEST_F(HapticsTest, PatternsReachTheDeviceAsShortVibrations) {
  UseDevice();
  CaptureSink log;
  for (HapticPattern p : kAllPatterns) haptics.Trigger(p);
  haptics.Trigger(HapticPattern::None);

  // Must be an ASSERT, because the loop below uses one index for both arrays and would run past
  // the pattern table if there were more vibrations than patterns.
  ASSERT_EQ(vibrations.size(), std::size(kAllPatterns));  // None vibrates nothing
  for (std::size_t i = 0; i < vibrations.size(); ++i) {
    SCOPED_TRACE(engine::HapticPatternName(kAllPatterns[i]));
    EXPECT_GT(vibrations[i], 0);
    EXPECT_LE(vibrations[i], 100);
  }
  EXPECT_EQ(engine::HapticPatternMilliseconds(HapticPattern::LightImpact), 15);
  EXPECT_LT(engine::HapticPatternMilliseconds(HapticPattern::LightImpact),
            engine::HapticPatternMilliseconds(HapticPattern::HeavyImpact));

  // The nine patterns plus None give ten events: None is recorded like the others but marked as
  // not delivered.
  ASSERT_EQ(haptics.Events().size(), std::size(kAllPatterns) + 1);
  for (std::size_t i = 0; i < std::size(kAllPatterns); ++i) {
    EXPECT_EQ(haptics.Events()[i].kind, Kind::Pattern);
    EXPECT_EQ(haptics.Events()[i].pattern, kAllPatterns[i]);
    EXPECT_TRUE(haptics.Events()[i].delivered);
  }
  EXPECT_FALSE(haptics.Events().back().delivered);
  EXPECT_TRUE(log.Entries().empty());  // a device means no log lines
}

TEST_F(HapticsTest, WithoutADeviceEachRequestLogsOneLine) {
  CaptureSink log;
  haptics.Trigger(HapticPattern::LightImpact);
  // The fallback pattern is not logged here, since a duration of 10 seconds can be played as a
  // continuous buzz.
  haptics.StartContinuous(0.7f, 0.3f, 10.0f, HapticPattern::HeavyImpact);
  haptics.StopContinuous();
  haptics.StopContinuous();  // nothing runs any more: no line
  ASSERT_EQ(log.Entries().size(), 3u);
  EXPECT_EQ(log.Entries()[0].text, "haptics: LightImpact");
  EXPECT_EQ(log.Entries()[1].text, "haptics: continuous 10s");
  EXPECT_EQ(log.Entries()[2].text, "haptics: stop");
  for (const auto& e : log.Entries()) EXPECT_EQ(e.level, LogLevel::Info);
}

TEST_F(HapticsTest, SwitchedOffRequestsAreRecordedButNeitherVibrateNorLog) {
  for (bool withDevice : {true, false}) {
    SCOPED_TRACE(withDevice ? "device" : "no device");
    // Each pass counts events from zero, so the record and the device of the previous pass must be
    // cleared first.
    haptics.Reset();
    vibrations.clear();
    if (withDevice) UseDevice();
    haptics.SetEnabled(false);
    CaptureSink log;
    haptics.Trigger(HapticPattern::Success);
    haptics.StartContinuous(1.0f, 1.0f, 2.0f, HapticPattern::MediumImpact);
    EXPECT_FALSE(haptics.IsContinuousActive());
    haptics.StopContinuous();
    // Five seconds would outlast the requested two, so a buzz that had wrongly started would end
    // here and leave a stop event.
    haptics.Update(5.0f);

    EXPECT_TRUE(vibrations.empty());
    EXPECT_TRUE(log.Entries().empty());
    // Only the two requests are recorded; StopContinuous adds no event when nothing is running.
    ASSERT_EQ(haptics.Events().size(), 2u);
    EXPECT_EQ(haptics.Events()[0].kind, Kind::Pattern);
    EXPECT_EQ(haptics.Events()[1].kind, Kind::ContinuousStart);
    EXPECT_EQ(haptics.Events()[1].duration, 2.0f);
    for (const auto& e : haptics.Events()) EXPECT_FALSE(e.delivered);
  }
}

TEST_F(HapticsTest, ContinuousVibrationEndsAfterItsDuration) {
  UseDevice();
  haptics.StartContinuous(0.8f, 0.5f, 1.0f, HapticPattern::HeavyImpact);
  EXPECT_TRUE(haptics.IsContinuousActive());
  // The whole duration goes to the device in one call: 1.0 s becomes 1000 ms.
  EXPECT_EQ(vibrations, std::vector<int>{1000});

  // Counting -1 would lengthen the buzz, and a NaN in the sum would keep it from ever ending. With
  // both skipped, 0.5 + 0.25 = 0.75 s is still running and another 0.3 s passes the 1 s mark.
  haptics.Update(-1.0f);  // bad frame times are ignored
  haptics.Update(std::numeric_limits<float>::quiet_NaN());
  haptics.Update(0.5f);
  haptics.Update(0.25f);
  EXPECT_TRUE(haptics.IsContinuousActive());
  haptics.Update(0.3f);
  EXPECT_FALSE(haptics.IsContinuousActive());
  // A vibration of 0 ms is the stop command to the device.
  EXPECT_EQ(vibrations, (std::vector<int>{1000, 0}));
  // Once the buzz has ended by itself, neither more time nor an explicit stop may send a second 0.
  haptics.Update(1.0f);
  haptics.StopContinuous();
  EXPECT_EQ(vibrations.size(), 2u);

  ASSERT_EQ(haptics.Events().size(), 2u);
  const auto& start = haptics.Events()[0];
  EXPECT_EQ(start.kind, Kind::ContinuousStart);
  EXPECT_EQ(start.pattern, HapticPattern::HeavyImpact);
  EXPECT_FLOAT_EQ(start.intensity, 0.8f);
  EXPECT_FLOAT_EQ(start.sharpness, 0.5f);
  EXPECT_FLOAT_EQ(start.duration, 1.0f);
  EXPECT_TRUE(start.delivered);
  EXPECT_EQ(haptics.Events()[1].kind, Kind::ContinuousStop);
}

TEST_F(HapticsTest, ARestartRunsForTheNewDuration) {
  UseDevice();
  haptics.StartContinuous(0.5f, 0.5f, 1.0f, HapticPattern::LightImpact);
  haptics.Update(0.9f);
  // The new request replaces the remaining 0.1 s instead of adding to it. After 0.4 s of the new
  // 0.5 s it still runs, and 0.2 s more ends it.
  haptics.StartContinuous(0.5f, 0.5f, 0.5f, HapticPattern::LightImpact);
  haptics.Update(0.4f);
  EXPECT_TRUE(haptics.IsContinuousActive());
  haptics.Update(0.2f);
  EXPECT_FALSE(haptics.IsContinuousActive());
  // No 0 appears between 1000 and 500: a restart goes straight to the new duration without
  // stopping the device first.
  EXPECT_EQ(vibrations, (std::vector<int>{1000, 500, 0}));
}

TEST_F(HapticsTest, SwitchingOffStopsARunningVibration) {
  UseDevice();
  haptics.StartContinuous(1.0f, 1.0f, 30.0f, HapticPattern::LightImpact);
  // Switching off must act at once, with no Update in between, or the device would go on for the
  // rest of the 30 seconds.
  haptics.SetEnabled(false);
  EXPECT_FALSE(haptics.IsContinuousActive());
  EXPECT_EQ(vibrations, (std::vector<int>{30000, 0}));
}

TEST_F(HapticsTest, UnplayableContinuousRequestPlaysItsFallback) {
  UseDevice();
  // Zero, negative, NaN and infinite lengths cannot be timed, so each request becomes a single
  // Warning pattern.
  const float durations[] = {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
  for (float d : durations) haptics.StartContinuous(1.0f, 1.0f, d, HapticPattern::Warning);
  EXPECT_FALSE(haptics.IsContinuousActive());
  const int warningMs = engine::HapticPatternMilliseconds(HapticPattern::Warning);
  // Parentheses select the count and value constructor: four entries, each holding the Warning
  // length.
  EXPECT_EQ(vibrations, std::vector<int>(std::size(durations), warningMs));
  for (const auto& e : haptics.Events()) {
    EXPECT_EQ(e.kind, Kind::Pattern);
    EXPECT_EQ(e.pattern, HapticPattern::Warning);
  }
}

TEST_F(HapticsTest, OutOfRangeRequestsAreClamped) {
  UseDevice();
  // Unclamped, 1e9 s would be 1e12 ms, far above what a 32-bit int can hold.
  haptics.StartContinuous(3.0f, -1.0f, 1e9f, HapticPattern::LightImpact);
  const auto& e = haptics.Events().back();
  EXPECT_EQ(e.intensity, 1.0f);
  EXPECT_EQ(e.sharpness, 0.0f);
  ASSERT_EQ(vibrations.size(), 1u);
  EXPECT_GT(vibrations[0], 0);  // no overflow into a negative count
  // The event stores the clamped duration, so the record and the device agree on the length.
  EXPECT_EQ(vibrations[0], static_cast<int>(e.duration * 1000.0f));
}

TEST_F(HapticsTest, EventRecordKeepsOnlyTheMostRecent) {
  UseDevice();
  for (std::size_t i = 0; i < Haptics::kMaxEvents + 10; ++i) haptics.Trigger(HapticPattern::Selection);
  // A different pattern at the end shows that the oldest events are dropped, not the newest.
  haptics.Trigger(HapticPattern::Failure);
  EXPECT_EQ(haptics.Events().size(), Haptics::kMaxEvents);
  EXPECT_EQ(haptics.Events().back().pattern, HapticPattern::Failure);
  haptics.ClearEvents();
  EXPECT_TRUE(haptics.Events().empty());
}

}  // namespace
