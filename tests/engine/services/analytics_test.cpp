// Analytics: events kept before initialisation, one JSON object per line in the data folder,
// proper escaping, and identical output for identical runs.
#include "engine/services/Analytics.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "../../support/TempFiles.h"

namespace {

using engine::Analytics;
using test_support::ReadFile;
using test_support::SplitLines;
using test_support::TempDir;
using test_support::WriteFile;

// Analytics is one instance shared by the whole process, so it is reset on both sides of each test
// to keep events and sequence numbers from leaking. Each test also gets its own temporary folder.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { analytics.Reset(); }
  // TearDown runs before the members are destroyed, so the instance lets go of its state while the
  // folder still exists.
  void TearDown() override { analytics.Reset(); }
  Analytics& analytics = Analytics::Instance();
  TempDir dir;
};

TEST_F(AnalyticsTest, EventsBeforeInitializeAreWrittenOnceInitialised) {
  analytics.SetCustomDimension01("new_user_tag");
  analytics.Event("level_start", "3");
  analytics.Event("tap");
  EXPECT_FALSE(analytics.Initialized());
  ASSERT_EQ(analytics.Lines().size(), 3u);
  // Lines are compared as exact text, so the key order is part of the format. Dimensions and
  // events share one sequence starting at 1, and an event without a detail has no such key.
  EXPECT_EQ(analytics.Lines()[0], R"({"event":"custom_dimension_01","value":"new_user_tag","seq":1})");
  EXPECT_EQ(analytics.Lines()[1], R"({"event":"level_start","detail":"3","seq":2})");
  EXPECT_EQ(analytics.Lines()[2], R"({"event":"tap","seq":3})");

  const std::string file = dir.File("data/analytics.jsonl");
  analytics.Initialize(dir.Path() + "/data");
  EXPECT_TRUE(analytics.Initialized());
  EXPECT_EQ(analytics.Path(), file);
  // The initialize event takes number 4, after the three waiting events, so the file keeps the
  // order in which things happened.
  analytics.Event("level_end", "win");
  const std::vector<std::string> expected = {
      R"({"event":"custom_dimension_01","value":"new_user_tag","seq":1})",
      R"({"event":"level_start","detail":"3","seq":2})",
      R"({"event":"tap","seq":3})",
      R"({"event":"initialize","seq":4})",
      R"({"event":"level_end","detail":"win","seq":5})",
  };
  EXPECT_EQ(analytics.Lines(), expected);
  EXPECT_EQ(SplitLines(ReadFile(file)), expected);
  // The closing newline lets a later run append without joining its first event to this line.
  EXPECT_EQ(ReadFile(file).back(), '\n');
}

TEST_F(AnalyticsTest, TextIsEscapedSoEveryEventStaysOneJsonLine) {
  // The text with a NUL is built with an explicit length of 8, since a plain literal would end
  // after "nul".
  const std::string texts[] = {
      "say \"hi\"", "back\\slash", "new\nline", "carriage\rreturn", "tab\there",
      std::string("nul\0byte", 8), "bell\x07", "unicode \xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA5", "</script>{}[],:",
  };
  analytics.Initialize(dir.Path());
  for (const auto& t : texts) {
    analytics.Event(t, t);
    analytics.SetCustomDimension01(t);
  }
  const auto lines = SplitLines(ReadFile(analytics.Path()));
  // One initialize line comes first, followed by two lines for each text.
  ASSERT_EQ(lines.size(), 1 + 2 * std::size(texts));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    // For text i the event is at line index 1 + 2i and the dimension at 2 + 2i. Sequence numbers
    // are one higher than the index, so the first dimension has number 3. Parsing throws if a line
    // is not valid JSON.
    auto event = nlohmann::json::parse(lines[1 + 2 * i]);
    EXPECT_EQ(event["event"], texts[i]);
    EXPECT_EQ(event["detail"], texts[i]);
    auto dimension = nlohmann::json::parse(lines[2 + 2 * i]);
    EXPECT_EQ(dimension["value"], texts[i]);
    EXPECT_EQ(dimension["seq"], 3 + 2 * i);
  }
}

TEST_F(AnalyticsTest, InvalidUtf8IsReplacedRatherThanLost) {
  analytics.Initialize(dir.Path());
  // The bytes FF and FE never occur in valid UTF-8. Each becomes its own replacement character,
  // U+FFFD, written as EF BF BD, and the text around them survives.
  analytics.Event("name", "bad \xFF\xFE byte");
  auto line = nlohmann::json::parse(SplitLines(ReadFile(analytics.Path())).back());
  EXPECT_EQ(line["detail"], "bad \xEF\xBF\xBD\xEF\xBF\xBD byte");
}

TEST_F(AnalyticsTest, RunsAppendAndIdenticalRunsWriteIdenticalFiles) {
  auto run = [&](const std::string& folder) {
    // Restarts the sequence at 1; without it the second run would carry on counting and its file
    // would differ.
    analytics.Reset();
    analytics.SetCustomDimension01("returning");
    analytics.Initialize(folder);
    analytics.Event("level_start", "1");
    analytics.Event("level_end", "lost");
  };
  TempDir other;
  run(dir.Path());
  run(other.Path());
  const std::string once = ReadFile(dir.File("analytics.jsonl"));
  // Byte equality rules out timestamps, random ids and folder names in the output.
  EXPECT_EQ(once, ReadFile(other.File("analytics.jsonl")));
  EXPECT_EQ(SplitLines(once).size(), 4u);

  run(dir.Path());
  // Starting again in the same folder keeps the old lines, and the sequence begins at 1 again, so
  // numbers are unique within a run but not within a file.
  EXPECT_EQ(ReadFile(dir.File("analytics.jsonl")), once + once);
}

TEST_F(AnalyticsTest, ALineCutShortByAnEarlierRunDoesNotSwallowTheNextEvent) {
  // The second record has no newline at its end. The one between the records is an ordinary
  // literal because a raw string would keep the backslash and the n.
  WriteFile(dir.File("analytics.jsonl"), R"({"event":"ok","seq":1})" "\n" R"({"event":"cut)");
  analytics.Initialize(dir.Path());
  const auto lines = SplitLines(ReadFile(analytics.Path()));
  // A newline must be added before the first new event. The cut fragment stays as it was, on a
  // line of its own.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], R"({"event":"cut)");
  EXPECT_EQ(lines[2], R"({"event":"initialize","seq":1})");
}

TEST_F(AnalyticsTest, UnusableFolderKeepsEventsInMemory) {
  WriteFile(dir.File("plain-file"), "x");
  engine::CaptureSink log;
  // A folder cannot be created beneath a regular file, so opening fails whatever the permissions
  // are.
  analytics.Initialize(dir.File("plain-file") + "/sub");
  analytics.Event("still_counted");
  // Failing to open the file still counts as initialised, and the initialize event takes number 1
  // in memory.
  EXPECT_TRUE(analytics.Initialized());
  EXPECT_EQ(log.Count(engine::LogLevel::Warn, "analytics: cannot open"), 1);
  ASSERT_EQ(analytics.Lines().size(), 2u);
  EXPECT_EQ(analytics.Lines()[1], R"({"event":"still_counted","seq":2})");
}

TEST_F(AnalyticsTest, SecondInitializeIsIgnored) {
  TempDir other;
  analytics.Initialize(dir.Path());
  // Created after the first call, so the warning counted is the one from the second.
  engine::CaptureSink log;
  analytics.Initialize(other.Path());
  analytics.Event("after");
  EXPECT_EQ(log.Count(engine::LogLevel::Warn, "already initialised"), 1);
  // The lines are the first initialize and "after"; the ignored call adds no event and does not
  // redirect the output.
  EXPECT_EQ(SplitLines(ReadFile(dir.File("analytics.jsonl"))).size(), 2u);
  EXPECT_EQ(ReadFile(other.File("analytics.jsonl")), "");
}

}  // namespace

// Without a data directory nothing is written into the folder the process runs in.
TEST(AnalyticsNoDataDir, KeepsEventsInMemoryOnly) {
  namespace fs = std::filesystem;
  Analytics& analytics = Analytics::Instance();
  analytics.Reset();
  TempDir cwd;
  const fs::path before = fs::current_path();
  // A file written by relative path would now land in this empty folder, where the last check
  // finds it. The old directory is restored before the assertions, so an early exit cannot leave
  // the process here.
  fs::current_path(cwd.Path());
  analytics.Initialize("");
  analytics.SetCustomDimension01("new_user_tag");
  fs::current_path(before);
  EXPECT_TRUE(analytics.Initialized());
  ASSERT_EQ(analytics.Lines().size(), 2u);
  // Number 2 shows that initialize was still recorded, in memory, without a folder.
  EXPECT_EQ(analytics.Lines()[1], R"({"event":"custom_dimension_01","value":"new_user_tag","seq":2})");
  EXPECT_TRUE(fs::is_empty(cwd.Path()));
  analytics.Reset();
}
