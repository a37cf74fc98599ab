// Saved progress: level and balance load from the preferences on first use, announce every change
// before writing it, and the thin SaveExtend layer forwards to the store.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/SaveExtend.h"

using ORVEX::Manager::LevelManager;
using ORVEX::Manager::MoneyManager;

namespace {

// Checks how the level and the coin balance travel between the preferences and their managers. A
// manager reads its key on first use, so saved values have to be set before that, and a change
// passes through the listeners before it reaches the store. The preferences are shared by the
// whole process and are wiped around each test, whereas the managers start afresh with a new
// world. The last test writes through SaveExtend and reads back through it and through the store.
class ProgressTest : public ::testing::Test {
 protected:
  // The store outlives a world, so values left by an earlier test would otherwise be loaded as
  // saved progress.
  void SetUp() override {
    engine::Preferences::Instance().Reset();
    world.SetFixedFrameTime(1.0f / 60.0f);
  }
  void TearDown() override { engine::Preferences::Instance().Reset(); }
  engine::World world;
};

// Records each announced value together with what the store held at that moment.
struct Listener {
  explicit Listener(const char* k) : key(k) {}
  const char* key;
  std::vector<int> values, storedDuring;
  // The fallback -1 tells a missing key from a stored 0.
  void On(int v) {
    values.push_back(v);
    storedDuring.push_back(engine::Preferences::Instance().GetInt(key, -1));
  }
};

}  // namespace

TEST_F(ProgressTest, FreshInstallStartsAtLevelZeroWithNoCoins) {
  EXPECT_EQ(LevelManager::Instance().Level(), 0);
  EXPECT_EQ(MoneyManager::Instance().Money(), 0);
}

TEST_F(ProgressTest, SavedValuesAreLoadedOnFirstUse) {
  // Must precede the first Instance() call, which is when the saved value gets read.
  engine::Preferences::Instance().SetInt("Level", 4);
  engine::Preferences::Instance().SetInt("Money", 250);
  EXPECT_EQ(LevelManager::Instance().Level(), 4);
  EXPECT_EQ(MoneyManager::Instance().Money(), 250);
}

TEST_F(ProgressTest, NextLevelAnnouncesBeforeWriting) {
  engine::Preferences::Instance().SetInt("Level", 7);
  Listener a{"Level"}, b{"Level"};
  LevelManager& lm = LevelManager::Instance();
  lm.RegistOnLevelChangeAction(engine::Delegate<void(int)>::Bind<&Listener::On>(&a));
  lm.RegistOnLevelChangeAction(engine::Delegate<void(int)>::Bind<&Listener::On>(&b));
  lm.NextLevel();
  // Each listener was called at once on registration (7), then with 8 while "Level" still held 7.
  EXPECT_EQ(a.values, (std::vector<int>{7, 8}));
  EXPECT_EQ(b.values, (std::vector<int>{7, 8}));
  // The last entry belongs to the announcement of 8, and the store still held the old 7 then.
  EXPECT_EQ(a.storedDuring.back(), 7);
  EXPECT_EQ(b.storedDuring.back(), 7);
  EXPECT_EQ(engine::Preferences::Instance().GetInt("Level", -1), 8);
  EXPECT_EQ(lm.Level(), 8);
}

TEST_F(ProgressTest, LastLevelAtZeroNeitherAnnouncesNorWrites) {
  Listener l{"Level"};
  LevelManager& lm = LevelManager::Instance();
  lm.RegistOnLevelChangeAction(engine::Delegate<void(int)>::Bind<&Listener::On>(&l));
  lm.LastLevel();
  EXPECT_EQ(l.values, (std::vector<int>{0}));
  // A missing key shows that neither loading the default nor the refused step below zero writes
  // anything.
  EXPECT_FALSE(engine::Preferences::Instance().HasKey("Level"));
  lm.NextLevel();
  lm.LastLevel();
  // 0 on registration, 1 from NextLevel, 0 from LastLevel; the refused call left no entry.
  EXPECT_EQ(l.values, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(engine::Preferences::Instance().GetInt("Level", -1), 0);
}

TEST_F(ProgressTest, BalanceNeverGoesBelowZero) {
  struct Case {
    int start, gain, expected;
  };
  // The balance is clamped at both ends: 30 - 50 = -20 becomes 0, and 2147483600 + 1000 would
  // overflow an int, so it stops at 2147483647.
  const Case cases[] = {{30, -50, 0}, {30, 20, 50}, {30, -30, 0}, {0, 1000, 1000}, {2147483600, 1000, 2147483647}};
  for (const Case& c : cases) {
    engine::World w;  // fresh managers for each row
    engine::Preferences::Instance().Reset();
    // Set before the manager is first used in this row, or the row would start from 0.
    engine::Preferences::Instance().SetInt("Money", c.start);
    Listener l{"Money"};
    MoneyManager& mm = MoneyManager::Instance();
    mm.RegistOnMoneyChangeAction(engine::Delegate<void(int)>::Bind<&Listener::On>(&l));
    mm.Gain(c.gain);
    EXPECT_EQ(mm.Money(), c.expected) << c.start << " + " << c.gain;
    // Exactly two announcements: the start value on registration and the clamped result, not the
    // raw sum.
    EXPECT_EQ(l.values, (std::vector<int>{c.start, c.expected})) << c.start << " + " << c.gain;
    EXPECT_EQ(engine::Preferences::Instance().GetInt("Money", -1), c.expected);
  }
}

TEST_F(ProgressTest, ListenerChangingTheLevelIsWhatGetsStored) {
  LevelManager& lm = LevelManager::Instance();
  bool bumped = false;
  lm.RegistOnLevelChangeAction(engine::Delegate<void(int)>::Lambda(this, [&](int v) {
    // The flag limits the nesting to one extra step.
    if (v == 1 && !bumped) {
      bumped = true;
      lm.NextLevel();  // a nested change inside the announcement
    }
  }));
  lm.NextLevel();
  EXPECT_EQ(lm.Level(), 2);
  // The outer NextLevel announces 1, the nested one raises the level to 2 and stores it, then the
  // outer one writes. It must write the current level; storing its own 1 would undo the nested
  // change.
  EXPECT_EQ(engine::Preferences::Instance().GetInt("Level", -1), 2);
}

TEST_F(ProgressTest, SaveExtendForwardsToThePreferences) {
  SaveExtend::Save("i", 5);
  SaveExtend::Save("f", 0.25f);
  SaveExtend::Save("s", "lava");
  EXPECT_EQ(SaveExtend::GetInt("i", 0), 5);
  EXPECT_FLOAT_EQ(SaveExtend::GetFloat("f", 0), 0.25f);
  EXPECT_EQ(SaveExtend::GetString("s", ""), "lava");
  EXPECT_EQ(SaveExtend::GetInt("missing", 9), 9);
  EXPECT_EQ(SaveExtend::GetString("missing", "d"), "d");
  EXPECT_FLOAT_EQ(SaveExtend::GetFloat("missing", 1.5f), 1.5f);
  EXPECT_TRUE(SaveExtend::Exist("i"));
  // Deletes a single key; "s" has to survive until DeleteAll.
  SaveExtend::DeleteKey("i");
  EXPECT_FALSE(SaveExtend::Exist("i"));
  EXPECT_TRUE(engine::Preferences::Instance().HasKey("s"));
  SaveExtend::DeleteAll();
  EXPECT_FALSE(SaveExtend::Exist("s"));
  EXPECT_FALSE(SaveExtend::Exist("f"));
}
