// Crash safety of the preferences file: a child process saves in a tight loop and is killed with
// SIGKILL at random moments; after every kill the file must load cleanly with a value that was saved.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "../../support/TempFiles.h"

namespace {

using engine::Preferences;
using test_support::Exists;
using test_support::ReadFile;
using test_support::TempDir;

// What the child reports through its pipe: a counter value it started from or has saved, or one
// of these failures.
constexpr std::int32_t kChildWarned = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kChildInconsistent = kChildWarned + 1;
constexpr std::int32_t kChildSaveFailed = kChildWarned + 2;

// The label changes length with the counter, so a torn or stale write cannot pass for a whole one.
std::string LabelFor(int counter) {
  return "lap " + std::to_string(counter) + " " + std::string(static_cast<std::size_t>(counter % 53), '~');
}

void Send(int fd, std::int32_t message) {
  // A 4-byte pipe write is atomic; a dead parent just ends the child through SIGPIPE.
  [[maybe_unused]] ssize_t n = ::write(fd, &message, sizeof message);
}

bool Receive(int fd, std::int32_t& message) {
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&message);
  while (got < sizeof message) {
    ssize_t n = ::read(fd, bytes + got, sizeof message - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

class WarningToPipe : public engine::LogSink {
 public:
  explicit WarningToPipe(int fd) : fd_(fd) {}
  void Write(engine::LogLevel level, std::string_view, std::int64_t) override {
    if (level != engine::LogLevel::Info) Send(fd_, kChildWarned);
  }

 private:
  int fd_;
};

[[noreturn]] void RunWriter(const std::string& dir, int fd) {
  Preferences& prefs = Preferences::Instance();
  prefs.Reset();
  WarningToPipe sink(fd);
  engine::Log::AddSink(&sink);
  if (!prefs.Open(dir)) {
    Send(fd, kChildSaveFailed);
    ::_exit(1);
  }
  std::int32_t counter = prefs.GetInt("Counter", -1);
  if (counter < 0 || prefs.GetString("Label") != LabelFor(counter)) Send(fd, kChildInconsistent);
  Send(fd, counter);
  // Bounded so an orphaned writer ends by itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    ++counter;
    prefs.SetInt("Counter", counter);
    prefs.SetString("Label", LabelFor(counter));
    if (!prefs.Save()) {
      Send(fd, kChildSaveFailed);
      ::_exit(1);
    }
    Send(fd, counter);
  }
  ::_exit(0);
}

TEST(PreferencesCrashTest, KillingAWriterAtAnyMomentLeavesASoundFile) {
  TempDir dir;
  const std::string mainFile = dir.File("prefs.json");
  Preferences& prefs = Preferences::Instance();
  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.Path()));
  prefs.SetInt("Counter", 0);
  prefs.SetString("Label", LabelFor(0));
  ASSERT_TRUE(prefs.Save());
  prefs.Reset();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> sleepMicros(0, 3000);

  constexpr int kRounds = 300;
  int lastSeen = 0;
  long saves = 0;
  int killedWhileWriting = 0;    // a temporary file was left behind
  int killedBeforeReporting = 0;  // the rename landed but the child never said so
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunWriter(dir.Path(), fds[1]);
    }
    ::close(fds[1]);

    std::int32_t start = 0;
    const bool started = Receive(fds[0], start);
    if (started) ::usleep(static_cast<useconds_t>(sleepMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::int32_t confirmed = start;
    bool childFailed = !started || start < 0;
    for (std::int32_t message; Receive(fds[0], message);) {
      if (message < 0) childFailed = true;
      else confirmed = message;
    }
    ::close(fds[0]);
    ASSERT_FALSE(childFailed) << "the writer warned, found an inconsistent file, or could not save (start "
                              << start << ")";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";
    EXPECT_EQ(start, lastSeen) << "the writer did not resume from the last sound value";
    saves += confirmed - start;
    if (Exists(mainFile + ".tmp")) ++killedWhileWriting;

    engine::CaptureSink log;
    ASSERT_TRUE(prefs.Open(dir.Path()));
    const std::int32_t value = prefs.GetInt("Counter", -1);
    const std::string label = prefs.GetString("Label");
    prefs.Reset();
    ASSERT_EQ(log.Count(engine::LogLevel::Warn, ""), 0) << log.Entries().front().text;
    ASSERT_TRUE(value == confirmed || value == confirmed + 1)
        << "file holds " << value << ", last confirmed save was " << confirmed;
    if (value == confirmed + 1) ++killedBeforeReporting;
    EXPECT_EQ(label, LabelFor(value));
    EXPECT_FALSE(Exists(mainFile + ".corrupt"));

    // The backup is a whole, older file.
    if (Exists(mainFile + ".bak")) {
      auto bak = nlohmann::json::parse(ReadFile(mainFile + ".bak"), nullptr, false);
      ASSERT_FALSE(bak.is_discarded()) << "backup does not parse";
      const int bakValue = bak["values"]["Counter"]["int"].get<int>();
      EXPECT_LE(bakValue, value);
      EXPECT_EQ(bak["values"]["Label"]["string"].get<std::string>(), LabelFor(bakValue));
    }
    lastSeen = value;
  }
  std::cout << "[          ] " << kRounds << " kills over " << saves << " confirmed saves; " << killedWhileWriting
            << " left a temporary file, " << killedBeforeReporting << " landed between rename and report\n";
  EXPECT_GT(saves, 0);
}

}  // namespace
