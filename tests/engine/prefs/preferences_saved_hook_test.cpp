// The saved hook of the preferences store: the browser build copies the file to persistent
// storage from it, so it must run after each write that replaced the file and at no other time.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "../../support/TempFiles.h"

namespace {

using engine::Preferences;
using test_support::ReadFile;
using test_support::TempDir;

class PreferencesSavedHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs.Reset();
    prefs.SetSavedHook([this] {
      ++calls;
      // The file on disk is already the new one when the hook runs.
      seenLevel = nlohmann::json::parse(ReadFile(dir.File("prefs.json")))["values"]["Level"]["int"];
    });
  }
  void TearDown() override { prefs.Reset(); }

  Preferences& prefs = Preferences::Instance();
  TempDir dir;
  int calls = 0;
  int seenLevel = -1;
};

TEST_F(PreferencesSavedHookTest, RunsAfterEachWriteThatReplacedTheFile) {
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_TRUE(prefs.SaveIfDirty());
  EXPECT_EQ(calls, 0) << "nothing changed, nothing written";

  prefs.SetInt("Level", 4);
  ASSERT_TRUE(prefs.SaveIfDirty());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenLevel, 4);

  prefs.SetInt("Level", 5);
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seenLevel, 5);
}

TEST_F(PreferencesSavedHookTest, DoesNotRunWithoutAFileOrWhenTheWriteFails) {
  prefs.SetInt("Level", 1);
  EXPECT_TRUE(prefs.Save());  // memory only
  EXPECT_EQ(calls, 0);

  ASSERT_TRUE(prefs.Open(dir.Path()));
  ASSERT_TRUE(prefs.Save());
  ASSERT_EQ(calls, 1);
  // A folder in the way of the temporary file makes the write fail.
  std::filesystem::create_directory(dir.File("prefs.json.tmp"));
  engine::CaptureSink log;
  prefs.SetInt("Level", 2);
  EXPECT_FALSE(prefs.Save());
  EXPECT_EQ(calls, 1);
}

TEST_F(PreferencesSavedHookTest, ResetForTestsDropsTheHook) {
  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Level", 3);
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(calls, 0);
}

}  // namespace
