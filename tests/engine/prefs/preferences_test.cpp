// Preferences store: typed values, the file layout, dirty tracking, and recovery from damaged,
// truncated or oddly typed files.
#include "engine/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <limits>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "../../support/TempFiles.h"

namespace {

using engine::CaptureSink;
using engine::LogLevel;
using engine::Preferences;
using test_support::Exists;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Runs the process-wide Preferences store against real files in a temporary folder and checks
// three things together: the values read back, the bytes on disk and the warnings logged. The
// usual path is Open, set values, Save, Reset, then Open again, so that what is read must have
// come from the file and not from memory. Damage is made by writing or removing files directly
// while the store is reset. The store is a singleton, so the fixture resets it around each test,
// and a CaptureSink has to exist before the call whose warnings are counted.
int Warnings(const CaptureSink& log) { return log.Count(LogLevel::Warn, ""); }

// TearDown runs before the members are destroyed, so the store has let go of its path by the time
// `dir` goes away. `prefs` is only a reference: its state outlives the fixture object.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { prefs.Reset(); }
  void TearDown() override { prefs.Reset(); }

  std::string Main() const { return dir.File("prefs.json"); }
  std::string Bak() const { return dir.File("prefs.json.bak"); }
  std::string Corrupt() const { return dir.File("prefs.json.corrupt"); }

  // Leaves a sound prefs.json and prefs.json.bak that both hold Level = `level`.
  void SaveGoodFiles(int level) {
    ASSERT_TRUE(prefs.Open(dir.Path()));
    prefs.SetInt("Level", level);
    prefs.SetString("Name", "kept");
    // A save turns the file already there into the backup. In an empty folder the first save
    // therefore leaves no backup, and the second makes one with the same values.
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(prefs.Save());
    prefs.Reset();
    // A failed ASSERT here only leaves this helper; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(Exists(Bak()));
  }

  Preferences& prefs = Preferences::Instance();
  TempDir dir;
};

TEST_F(PreferencesTest, ValuesSurviveASaveAndReloadWithTheirTypes) {
  // The nul is appended as a one-character string because a '\0' inside the literal would end it
  // there. The last bytes are a two-byte and a three-byte UTF-8 character.
  const std::string tricky = "quote \" back \\ newline \n tab \t nul " + std::string(1, '\0') + " utf8 \xC3\xA9\xE2\x82\xAC";
  CaptureSink log;
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Level", 3);
  prefs.SetInt("Min", std::numeric_limits<std::int32_t>::min());
  prefs.SetInt("Max", std::numeric_limits<std::int32_t>::max());
  prefs.SetFloat("Vol", 0.1f);
  prefs.SetFloat("Big", -3.5e30f);
  prefs.SetString("Name", tricky);
  prefs.SetString("", "empty key");
  ASSERT_TRUE(prefs.Save());

  auto doc = nlohmann::json::parse(ReadFile(Main()));
  // The raw file is parsed apart from the store, so a mistake made the same way in writing and
  // reading would still show. Each value is an object whose single key names its type, such as
  // {"int": 3}.
  EXPECT_EQ(doc["format"], Preferences::kFormatVersion);
  EXPECT_EQ(doc["values"]["Level"], nlohmann::json({{"int", 3}}));
  EXPECT_TRUE(doc["values"]["Vol"]["float"].is_number_float());
  EXPECT_EQ(doc["values"]["Name"]["string"], tricky);

  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(prefs.GetInt("Level"), 3);
  EXPECT_EQ(prefs.GetInt("Min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(prefs.GetInt("Max"), std::numeric_limits<std::int32_t>::max());
  // Compared exactly, without a tolerance: the number in the file must turn back into the very
  // same float.
  EXPECT_EQ(prefs.GetFloat("Vol"), 0.1f);
  EXPECT_EQ(prefs.GetFloat("Big"), -3.5e30f);
  EXPECT_EQ(prefs.GetString("Name"), tricky);
  EXPECT_EQ(prefs.GetString(""), "empty key");
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_EQ(Warnings(log), 0);
}

// Lookups are strict about type and never convert: int 4 read as a float gives the fallback 9.0,
// not 4.0. This test needs no Open, since the store works in memory without a file.
TEST_F(PreferencesTest, GetOfAnotherTypeOrMissingKeyReturnsTheFallback) {
  prefs.SetInt("I", 4);
  prefs.SetFloat("F", 2.5f);
  prefs.SetString("S", "text");
  EXPECT_EQ(prefs.GetInt("F", -1), -1);
  EXPECT_EQ(prefs.GetInt("S", -1), -1);
  EXPECT_EQ(prefs.GetInt("Nope", -1), -1);
  EXPECT_EQ(prefs.GetFloat("I", 9.0f), 9.0f);
  EXPECT_EQ(prefs.GetFloat("S", 9.0f), 9.0f);
  EXPECT_EQ(prefs.GetString("I", "fb"), "fb");
  EXPECT_EQ(prefs.GetString("F", "fb"), "fb");
  EXPECT_EQ(prefs.GetInt("I", -1), 4);
  // A key changes type when set again with another type.
  prefs.SetString("I", "now text");
  EXPECT_EQ(prefs.GetInt("I", -1), -1);
  EXPECT_EQ(prefs.GetString("I"), "now text");
}

TEST_F(PreferencesTest, SaveIfDirtyWritesOnlyAfterAChange) {
  // Neither folder level exists yet, so the later save can only succeed if the store creates them.
  ASSERT_TRUE(prefs.Open(dir.Path() + "/nested/folder"));
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_EQ(prefs.Path(), dir.Path() + "/nested/folder/prefs.json");
  prefs.SetInt("Level", 1);
  EXPECT_TRUE(prefs.Dirty());
  ASSERT_TRUE(prefs.SaveIfDirty());
  EXPECT_FALSE(prefs.Dirty());
  ASSERT_TRUE(Exists(prefs.Path()));

  // Nothing changed, so nothing is written: a removed file stays removed.
  std::filesystem::remove(prefs.Path());
  EXPECT_TRUE(prefs.SaveIfDirty());
  EXPECT_FALSE(Exists(prefs.Path()));

  // Deleting a key that is not there is no change and must not cause a write; deleting one that
  // exists is.
  prefs.DeleteKey("Missing");
  EXPECT_FALSE(prefs.Dirty());
  prefs.DeleteKey("Level");
  EXPECT_TRUE(prefs.Dirty());
  EXPECT_FALSE(prefs.HasKey("Level"));
  prefs.SetInt("A", 1);
  prefs.SetInt("B", 2);
  ASSERT_TRUE(prefs.SaveIfDirty());
  // A and B are already on disk here, so the emptied store has to be written as well, or both keys
  // would come back on the next Open.
  prefs.DeleteAll();
  EXPECT_TRUE(prefs.Dirty());
  EXPECT_FALSE(prefs.HasKey("A"));
  ASSERT_TRUE(prefs.SaveIfDirty());
  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.Path() + "/nested/folder"));
  EXPECT_FALSE(prefs.HasKey("A"));
  EXPECT_FALSE(prefs.HasKey("B"));
}

TEST_F(PreferencesTest, MemoryOnlyModeWritesNothingAndTheFileWinsOnOpen) {
  SaveGoodFiles(5);
  const std::string before = ReadFile(Main());

  prefs.SetInt("Level", 1);  // e.g. a default set by code that ran before the file was read
  prefs.SetString("Fresh", "new");
  // Without an open file Save reports success although nothing reaches the disk, so true does not
  // by itself mean that a file was written.
  EXPECT_TRUE(prefs.Save());
  EXPECT_TRUE(prefs.Path().empty());
  EXPECT_EQ(ReadFile(Main()), before);

  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(prefs.GetInt("Level"), 5);         // saved progress is never overwritten by it
  EXPECT_EQ(prefs.GetString("Fresh"), "new");  // but nothing set before Open is lost either
  // "Fresh" is in memory but not in the file, so the merged store counts as changed and the next
  // SaveIfDirty will write it.
  EXPECT_TRUE(prefs.Dirty());
}

TEST_F(PreferencesTest, MissingFileIsAnEmptyStoreWithoutWarning) {
  CaptureSink log;
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_FALSE(prefs.HasKey("Level"));
  EXPECT_FALSE(prefs.Dirty());
  // Stricter than counting warnings: no message of any level may be logged for a first start.
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PreferencesTest, EachSaveKeepsThePreviousFileAsBackup) {
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Level", 1);
  ASSERT_TRUE(prefs.Save());
  EXPECT_FALSE(Exists(Bak()));  // there was no earlier file to keep
  prefs.SetInt("Level", 2);
  ASSERT_TRUE(prefs.Save());
  prefs.SetInt("Level", 3);
  ASSERT_TRUE(prefs.Save());
  // The backup lags by exactly one save: after saving 1, 2 and 3 the main file holds 3 and the
  // backup 2.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Bak()))["values"]["Level"]["int"], 2);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Main()))["values"]["Level"]["int"], 3);
  // Both files are put in place by renaming a temporary one, so no temporary name may remain after
  // a successful save.
  EXPECT_FALSE(Exists(Main() + ".tmp"));
  EXPECT_FALSE(Exists(Bak() + ".tmp"));
}

// `content` is a std::string because the zero-filled case consists of nul bytes, which a C string
// would cut to nothing.
struct BadFile {
  const char* name;
  std::string content;
  const char* reason;  // a fragment the warning must contain
};

// The reasons pin down how each file is classified. Input that stops in the middle of a value is
// "truncated", while a wrong character is "not valid JSON". The deeply nested case is a
// well-formed array, so it must get through parsing 200000 levels without exhausting the stack and
// be refused only because its top level is not an object.
std::vector<BadFile> BadFiles() {
  return {
      {"garbage", "this is not json", "not valid JSON"},
      {"empty", "", "empty"},
      {"zero filled", std::string(64, '\0'), "not valid JSON"},
      {"cut short", R"({"format": 1, "values": {"Level": {"int": )", "truncated"},
      {"array", "[1, 2, 3]", "not an object"},
      {"no format", R"({"values": {}})", "format"},
      {"format as text", R"({"format": "1", "values": {}})", "format"},
      {"format zero", R"({"format": 0, "values": {}})", "format"},
      {"values as array", R"({"format": 1, "values": []})", "values"},
      {"no values", R"({"format": 1})", "values"},
      {"deeply nested", std::string(200000, '[') + std::string(200000, ']'), "not an object"},
      {"trailing garbage", R"({"format": 1, "values": {}} x)", "not valid JSON"},
  };
}

TEST_F(PreferencesTest, DamagedFileIsKeptAsideAndTheBackupUsed) {
  for (const auto& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    // Clears the previous round's files, so the kept-aside copy checked below can only come from
    // this one. Removing a file that does not exist is not an error.
    for (const auto& f : {Main(), Bak(), Corrupt()}) std::filesystem::remove(f);
    // Main file and backup both hold 7, and only the main file is then damaged, so reading 7 again
    // means the backup was used.
    SaveGoodFiles(7);
    WriteFile(Main(), bad.content);

    CaptureSink log;
    ASSERT_TRUE(prefs.Open(dir.Path()));
    EXPECT_EQ(prefs.GetInt("Level"), 7);
    EXPECT_EQ(prefs.GetString("Name"), "kept");
    EXPECT_EQ(ReadFile(Corrupt()), bad.content);  // byte for byte what was found
    ASSERT_EQ(Warnings(log), 1);
    const std::string& warning = log.Entries().back().text;
    EXPECT_NE(warning.find(Main()), std::string::npos) << warning;
    EXPECT_NE(warning.find(bad.reason), std::string::npos) << warning;
    EXPECT_NE(warning.find("backup"), std::string::npos) << warning;

    // The restored values become the main file again, and the kept-aside copy is untouched.
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_TRUE(prefs.SaveIfDirty());
    prefs.Reset();
    // Drops the recovery warning, so that the count below covers the second Open alone.
    log.Clear();
    ASSERT_TRUE(prefs.Open(dir.Path()));
    EXPECT_EQ(prefs.GetInt("Level"), 7);
    EXPECT_EQ(Warnings(log), 0);
    EXPECT_EQ(ReadFile(Corrupt()), bad.content);
    prefs.Reset();
  }
}

TEST_F(PreferencesTest, DamagedFileWithoutASoundBackupStartsFromDefaults) {
  struct Case {
    const char* name;
    bool writeBackup;
    std::string backup;
    const char* says;
  };
  const Case cases[] = {
      {"no backup", false, "", "no backup"},
      {"damaged backup", true, R"({"format": 1, "val)", "unusable too"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left the store open with its path set, so it is reset before the files are
    // replaced.
    prefs.Reset();
    std::filesystem::remove(Corrupt());
    std::filesystem::remove(Bak());
    WriteFile(Main(), "{{{");
    if (c.writeBackup) WriteFile(Bak(), c.backup);
    CaptureSink log;
    ASSERT_TRUE(prefs.Open(dir.Path()));
    EXPECT_FALSE(prefs.HasKey("Level"));
    EXPECT_EQ(ReadFile(Corrupt()), "{{{");
    // One warning covers the whole outcome, even when the main file and the backup are both
    // damaged.
    ASSERT_EQ(Warnings(log), 1);
    EXPECT_NE(log.Entries().back().text.find(c.says), std::string::npos) << log.Entries().back().text;
    EXPECT_NE(log.Entries().back().text.find("defaults"), std::string::npos);
  }
}

TEST_F(PreferencesTest, EveryTruncationOfARealFileIsDetected) {
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Level", 12);
  prefs.SetFloat("Vol", 0.75f);
  prefs.SetString("Name", "ember");
  // Saved only once, so there is no backup to restore from and a detected truncation must leave
  // "Level" unset.
  ASSERT_TRUE(prefs.Save());
  prefs.Reset();
  const std::string full = ReadFile(Main());
  const std::size_t end = full.rfind('}');
  ASSERT_NE(end, std::string::npos);

  // Stops at the last closing brace because anything after it is not part of the document. With
  // {"a":1} the brace is at index 6, and the longest cut keeps the 6 characters before it; one
  // more would make the file whole again. A cut of 0 is the empty file.
  for (std::size_t cut = 0; cut <= end; ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteFile(Main(), full.substr(0, cut));
    CaptureSink log;
    ASSERT_TRUE(prefs.Open(dir.Path()));
    EXPECT_FALSE(prefs.HasKey("Level"));
    ASSERT_EQ(Warnings(log), 1);
    const std::string& w = log.Entries().back().text;
    EXPECT_TRUE(w.find("truncated") != std::string::npos || w.find("empty") != std::string::npos) << w;
    // Each round damages the file anew, so the kept-aside copy must be replaced by the latest one,
    // not left at the first.
    EXPECT_EQ(ReadFile(Corrupt()), full.substr(0, cut));
    prefs.Reset();
  }
}

TEST_F(PreferencesTest, WrongTypedEntriesAreSkippedWithOneWarning) {
  // A whole number is accepted as a float, but a fraction is not accepted as an int. 3000000000 is
  // above the 32-bit maximum of 2147483647, and 1e300 is far above the largest float, about
  // 3.4e38. An entry with two types is refused outright instead of one being picked.
  WriteFile(Main(), R"({"format": 1, "values": {
      "Good": {"int": 3},
      "GoodFloat": {"float": 2},
      "IntAsText": {"int": "three"},
      "IntFraction": {"int": 1.5},
      "IntTooBig": {"int": 3000000000},
      "FloatTooBig": {"float": 1e300},
      "FloatAsText": {"float": "0.5"},
      "StringAsNumber": {"string": 4},
      "Bare": 5,
      "UnknownType": {"bool": true},
      "TwoTypes": {"int": 1, "float": 2.0}
  }})");
  CaptureSink log;
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(prefs.GetInt("Good"), 3);
  EXPECT_EQ(prefs.GetFloat("GoodFloat"), 2.0f);
  for (const char* key : {"IntAsText", "IntFraction", "IntTooBig", "FloatTooBig", "FloatAsText", "StringAsNumber",
                          "Bare", "UnknownType", "TwoTypes"}) {
    EXPECT_FALSE(prefs.HasKey(key)) << key;
  }
  // The skipped entries share a single warning: 9 of the 11 above, with only "Good" and
  // "GoodFloat" kept.
  ASSERT_EQ(Warnings(log), 1);
  const std::string& w = log.Entries().back().text;
  EXPECT_NE(w.find("skipped 9 entries"), std::string::npos) << w;
  EXPECT_NE(w.find("\"IntAsText\""), std::string::npos) << w;
  EXPECT_NE(w.find("\"TwoTypes\""), std::string::npos) << w;
  EXPECT_FALSE(Exists(Corrupt()));  // the file as a whole is sound
}

TEST_F(PreferencesTest, MissingMainFileFallsBackToTheBackup) {
  // Only happens when a run kept a damaged file aside and stopped before its next save.
  SaveGoodFiles(9);
  std::filesystem::remove(Main());
  CaptureSink log;
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(prefs.GetInt("Level"), 9);
  EXPECT_EQ(Warnings(log), 0);
  // This writes only because loading from the backup left the store dirty; otherwise the main file
  // would stay missing.
  ASSERT_TRUE(prefs.SaveIfDirty());
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Main()))["values"]["Level"]["int"], 9);
}

TEST_F(PreferencesTest, NewerFormatIsReadAsFarAsUnderstood) {
  // The higher format number alone does not make the file damaged. "Level" is still read, while
  // "Colour" has a type the store does not know and is skipped with a warning of its own.
  WriteFile(Main(), R"({"format": 2, "values": {"Level": {"int": 4}, "Colour": {"rgba": [1, 0, 0, 1]}}, "extra": 1})");
  CaptureSink log;
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(prefs.GetInt("Level"), 4);
  EXPECT_EQ(log.Count(LogLevel::Warn, "newer version (format 2)"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warn, "\"Colour\""), 1);
  EXPECT_FALSE(Exists(Corrupt()));
}

TEST_F(PreferencesTest, UnusableFolderKeepsTheStoreInMemory) {
  // A regular file stands where a folder is needed, so "/sub" cannot be created beneath it.
  WriteFile(dir.File("not-a-folder"), "x");
  CaptureSink log;
  prefs.SetInt("Level", 2);
  EXPECT_FALSE(prefs.Open(dir.File("not-a-folder") + "/sub"));
  EXPECT_EQ(Warnings(log), 1);
  EXPECT_TRUE(prefs.Path().empty());
  EXPECT_EQ(prefs.GetInt("Level"), 2);
  // The failed Open left no path, so this is a memory-only save, which succeeds.
  EXPECT_TRUE(prefs.Save());
}

// Saves reuse the document of the last save: each file must still hold exactly the values of its
// moment, as keys come and go and change their type or length between saves.
TEST_F(PreferencesTest, EverySaveWritesTheValuesOfItsMoment) {
  ASSERT_TRUE(prefs.Open(dir.Path()));
  using Json = nlohmann::json;
  // `values` is the complete content expected after `change`, not just the difference. The steps
  // build on one another, so their order matters.
  struct Step {
    const char* what;
    std::function<void()> change;
    Json values;
  };
  const std::vector<Step> steps = {
      {"first keys", [&] { prefs.SetInt("A", 1); prefs.SetString("S", "short"); },
       {{"A", {{"int", 1}}}, {"S", {{"string", "short"}}}}},
      {"a number and a longer string", [&] { prefs.SetInt("A", -7); prefs.SetString("S", std::string(40, 'x')); },
       {{"A", {{"int", -7}}}, {"S", {{"string", std::string(40, 'x')}}}}},
      {"a key changes type", [&] { prefs.SetFloat("A", 0.5f); prefs.SetString("S", "s"); },
       {{"A", {{"float", 0.5}}}, {"S", {{"string", "s"}}}}},
      {"a key goes, two come", [&] { prefs.DeleteKey("S"); prefs.SetString("B", "b"); prefs.SetInt("0", 0); },
       {{"0", {{"int", 0}}}, {"A", {{"float", 0.5}}}, {"B", {{"string", "b"}}}}},
      {"a string becomes a number", [&] { prefs.SetInt("B", 2); },
       {{"0", {{"int", 0}}}, {"A", {{"float", 0.5}}}, {"B", {{"int", 2}}}}},
      {"everything goes", [&] { prefs.DeleteAll(); }, Json::object()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(prefs.Save());
    const std::string text = ReadFile(Main());
    const Json file = Json::parse(text);
    EXPECT_EQ(file["values"], step.values);
    EXPECT_EQ(file["format"], Preferences::kFormatVersion);
    // Written in key order, however the keys came.
    std::vector<std::string> keys;
    // The plain json type sorts object keys itself and would hide the order in the file;
    // ordered_json keeps them as they were written.
    const nlohmann::ordered_json inOrder = nlohmann::ordered_json::parse(text);
    for (const auto& entry : inOrder["values"].items()) keys.push_back(entry.key());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << text;
  }
}

// Room made ahead for keys that play sets later holds nothing until they are set, then serves
// them like any key, whatever their type, made before or after the file is opened.
TEST_F(PreferencesTest, RoomForAKeyStoresNothingUntilItIsSet) {
  using Json = nlohmann::json;
  // Requested before Open, so the room has to survive the loading of the file, and "Early" must
  // still count as absent afterwards.
  prefs.MakeRoomFor("Early");
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.MakeRoomFor("Steered");
  // Asking twice for the same key must be harmless.
  prefs.MakeRoomFor("Steered");
  EXPECT_FALSE(prefs.HasKey("Steered"));
  EXPECT_FALSE(prefs.HasKey("Early"));
  EXPECT_FALSE(prefs.Dirty());
  prefs.SetInt("Other", 1);
  ASSERT_TRUE(prefs.Save());
  // Neither reserved key may appear in the file, not even with an empty or default value.
  EXPECT_EQ(Json::parse(ReadFile(Main()))["values"], (Json{{"Other", {{"int", 1}}}}));

  prefs.SetString("Steered", "yes");
  prefs.SetInt("Early", 4);
  EXPECT_EQ(prefs.GetString("Steered"), "yes");
  ASSERT_TRUE(prefs.Save());
  const Json expected = {{"Other", {{"int", 1}}}, {"Steered", {{"string", "yes"}}}, {"Early", {{"int", 4}}}};
  EXPECT_EQ(Json::parse(ReadFile(Main()))["values"], expected);
  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(prefs.GetInt("Early"), 4);
  EXPECT_EQ(prefs.GetString("Steered"), "yes");
}

TEST_F(PreferencesTest, FailedSaveWarnsOnceKeepsTheOldFileAndRecovers) {
  SaveGoodFiles(1);
  ASSERT_TRUE(prefs.Open(dir.Path()));
  // A folder in the way of the temporary file makes every write fail.
  std::filesystem::create_directory(Main() + ".tmp");
  CaptureSink log;
  prefs.SetInt("Level", 2);
  // Three attempts fail but only the first one warns, so a lasting disk problem does not flood the
  // log.
  EXPECT_FALSE(prefs.Save());
  EXPECT_FALSE(prefs.Save());
  EXPECT_FALSE(prefs.SaveIfDirty());
  EXPECT_EQ(log.Count(LogLevel::Warn, "saving " + Main() + " failed"), 1);
  // The store stays dirty and keeps the new value in memory, so the change is not lost while the
  // file still holds the old one.
  EXPECT_TRUE(prefs.Dirty());
  EXPECT_EQ(prefs.GetInt("Level"), 2);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Main()))["values"]["Level"]["int"], 1);

  std::filesystem::remove(Main() + ".tmp");
  // False even though the obstacle is gone: after a failure SaveIfDirty holds back until a value
  // is set again. Setting 3 below is what lets it write.
  EXPECT_FALSE(prefs.SaveIfDirty());  // no retry every frame until something changes
  prefs.SetInt("Level", 3);
  EXPECT_TRUE(prefs.SaveIfDirty());
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Main()))["values"]["Level"]["int"], 3);
}

TEST_F(PreferencesTest, UnstorableValuesDoNotSpoilTheFile) {
  ASSERT_TRUE(prefs.Open(dir.Path()));
  CaptureSink log;
  prefs.SetFloat("Vol", 0.5f);
  // Set after a good value on purpose: the refused NaN must leave 0.5 in place, while "Inf" had no
  // earlier value and stays absent.
  prefs.SetFloat("Vol", std::numeric_limits<float>::quiet_NaN());
  prefs.SetFloat("Inf", std::numeric_limits<float>::infinity());
  EXPECT_EQ(log.Count(LogLevel::Warn, "non-finite"), 2);
  EXPECT_EQ(prefs.GetFloat("Vol"), 0.5f);
  EXPECT_FALSE(prefs.HasKey("Inf"));
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  prefs.SetString("Name", "a\xFF" "b");  // not UTF-8
  ASSERT_TRUE(prefs.Save());
  prefs.Reset();
  log.Clear();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  EXPECT_EQ(Warnings(log), 0);
  EXPECT_EQ(prefs.GetFloat("Vol"), 0.5f);
  // The invalid byte comes back as U+FFFD, the replacement character, three bytes in UTF-8. The
  // text read after a reload can therefore differ from the text that was set.
  EXPECT_EQ(prefs.GetString("Name"), "a\xEF\xBF\xBD" "b");
}

TEST_F(PreferencesTest, CloseFlushesAndForgetsTheFile) {
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Level", 6);
  // Nothing was saved explicitly, so the 6 found in the file below was written by Close itself,
  // before it cleared the values and the path.
  prefs.Close();
  EXPECT_TRUE(prefs.Path().empty());
  EXPECT_FALSE(prefs.HasKey("Level"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Main()))["values"]["Level"]["int"], 6);
}

}  // namespace
