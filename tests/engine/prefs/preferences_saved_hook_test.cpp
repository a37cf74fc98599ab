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

// A save is durable only in this order: the new file written and synced, renamed over the old one,
// then the folder synced so the rename itself survives a power cut. A save without its syncs still
// passes every kill test (the page cache keeps the data), so the order is checked here.
TEST(PreferencesWriteOrder, WriteSyncRenameThenSyncTheFolder) {
  Preferences& prefs = Preferences::Instance();
  prefs.Reset();
  TempDir dir;
  std::vector<std::string> steps;
  Preferences::SetFileTrace([&](const std::string& step, const std::string& path) {
    steps.push_back(step + " " + path.substr(dir.Path().size()));
  });
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Level", 1);
  ASSERT_TRUE(prefs.Save());
  const std::vector<std::string> first = {"write /prefs.json.tmp", "fsync /prefs.json.tmp",
                                          "rename /prefs.json.tmp -> " + dir.Path() + "/prefs.json", "fsync "};
  EXPECT_EQ(steps, first);
  // The next save first keeps the sound file as the backup (a hard link, renamed into place).
  steps.clear();
  prefs.SetInt("Level", 2);
  ASSERT_TRUE(prefs.Save());
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0], "write /prefs.json.tmp");
  EXPECT_EQ(steps[1], "fsync /prefs.json.tmp");
  EXPECT_EQ(steps[2], "rename /prefs.json.bak.tmp -> " + dir.Path() + "/prefs.json.bak");
  EXPECT_EQ(steps[3], "rename /prefs.json.tmp -> " + dir.Path() + "/prefs.json");
  EXPECT_EQ(steps[4], "fsync ");
  Preferences::SetFileTrace(nullptr);
  prefs.Reset();
}
