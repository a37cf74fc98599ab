// The emberline executable as a player or a script starts it: a bad command line is refused in one
// line of printable text with exit 2, before anything is read or written; a headless run whose
// requested output could not be made ends non-zero; a screenshot run, which draws only the frame
// it saves, saves the picture a run drawing every frame shows, with the font's baked atlas or
// without it; a script's Escape works as in a window; the help says where files go; a run that
// ends leaves everything it wrote whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Image.h"
#include "tests/support/TempFiles.h"

// Starts the game as a child process and checks its exit code and what it prints. RunGame builds
// the arguments and the environment, sends both output streams to files in a temporary home, waits
// for the end and hands back a Ran. One test feeds it command lines and scripts that must be
// refused; the other feeds it runs whose output cannot be made, then one that must succeed.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// `code` stays -1 when the process could not be started, a value that neither an exit status nor a
// signal gives here.
struct Ran {
  int code = -1;
  std::string out, err;
};

// Runs the game with `args` and HOME pointing into `home`, so no run can reach the real saves.
// Every run here either stops at once or is bounded by --frames; `timeout` ends a hung one.
Ran RunGame(const std::vector<std::string>& args, const test_support::TempDir& home) {
  // A run that `timeout` has to end reports 124, so a hang cannot pass for the expected 2.
  std::vector<std::string> argv = {"/usr/bin/timeout", "120", EMBER_APP};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // `raw` points into the strings of `argv`, so `argv` must stay alive and unchanged until the
  // spawn. The null after the loop marks the end of the list.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_DATA_HOME=" + home.Path() + "/data"};
  // The inherited values of the two variables are left out; with duplicates, the child might find
  // the real home first.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("HOME=", 0) != 0 && std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(*e);
  std::vector<char*> rawEnv;
  for (std::string& e : env) rawEnv.push_back(e.data());
  rawEnv.push_back(nullptr);
  const std::string out = home.File("stdout.txt"), err = home.File("stderr.txt");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Files rather than pipes: nobody has to read while the child runs, and long output cannot block
  // it.
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard input is empty, so a read ends at once instead of waiting for a terminal.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  Ran r;
  if (posix_spawn(&pid, raw[0], &files, nullptr, raw.data(), rawEnv.data()) == 0) {
    int status = 0;
    // A signal can interrupt the wait before the child has ended; only that case is tried again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An end by signal 11 gives 128 + 11 = 139, so a crash is not mistaken for an exit with 0 or
    // 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&files);
  r.out = test_support::ReadFile(out);
  r.err = test_support::ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// Accepts 0x20 to 0x7e and the newline. A tab, an escape (0x1b) or a UTF-8 byte from 0x80 up
// fails.
bool Printable(const std::string& text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || static_cast<unsigned char>(c) >= 0x7f) return false;
  return true;
}

TEST(CommandLine, BadInputIsRefusedInOnePrintableLineWithExit2) {
  test_support::TempDir home("cli");
  const std::string folder = home.File("a-folder");
  fs::create_directories(folder);
  const std::string script = home.File("script.txt");
  struct Case {
    std::vector<std::string> args;
    const char* says;  // part of the refusal
    std::string scriptText = "";
  };
  std::string junk;
  // 37 is odd, so the 256 steps give each byte value once, control bytes and zero included. The
  // text starts 0x0b, 0x30, 0x55.
  for (int i = 0; i < 256; ++i) junk += static_cast<char>((i * 37 + 11) & 0xff);
  // Several numbers sit just past a limit: 2147483648 is one above the largest 32-bit int,
  // 4294967296 becomes 0 when cut to 32 bits, and 1e39 is too large for a float.
  const std::vector<Case> cases = {
      {{"--headless", "--data-dir", ""}, "--data-dir needs a path"},
      {{"--headless", "--levels", "2147483648"}, "--levels expects a whole number from 0 to 2147483647"},
      {{"--headless", "--every", "4294967296"}, "--every expects"},
      {{"--headless", "--fixed-dt", "nan"}, "--fixed-dt expects"},
      {{"--headless", "--fixed-dt", "1e-30"}, "--fixed-dt expects"},
      {{"--headless", "--fixed-dt", "inf"}, "--fixed-dt expects"},
      {{"--headless", "--size", "540x960junk"}, "--size expects"},
      {{"--headless", "--size", "x960"}, "--size expects"},
      {{"--headless", "--frames", "-1"}, "--frames expects"},
      {{"--headless", "--script", folder}, "the script is not a file"},
      {{"--headless", "--script", script}, "expected two numbers", "1 down nan 100\n"},
      {{"--headless", "--script", script}, "expected two numbers", "1 down 10 inf\n"},
      {{"--headless", "--script", script}, "expected two numbers", "1 move 1e39 10\n"},
      {{"--headless", "--script", script}, "expected a frame number", junk},
      {{"--headless", "--\x1b[2Jbogus\x07"}, "unknown option"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown + c.scriptText.substr(0, 20));
    if (!c.scriptText.empty()) test_support::WriteFile(script, c.scriptText);
    // A frame budget first, so a command line that is wrongly accepted still ends.
    std::vector<std::string> args = {"--frames", "60"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran r = RunGame(args, home);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(r.err.rfind("emberline: ", 0), 0u) << r.err;
    // The first newline must also be the last character. An empty text would pass this line, as
    // both sides are then npos, but it fails the prefix check above.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(Printable(r.err)) << r.err;
  }
  EXPECT_FALSE(fs::exists(home.File("data"))) << "a refused run wrote into the default data folder";
}

TEST(CommandLine, AHeadlessRunWhoseOutputFailedEndsNonZero) {
  test_support::TempDir home("cli-out");
  const std::string aFile = home.File("not-a-folder");
  // A path below a regular file cannot be created even with full permissions, so the screenshot
  // fails for whoever runs the test.
  test_support::WriteFile(aFile, "x");
  const std::string data = home.File("saves");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {"a screenshot that cannot be written",
       {"--headless", "--frames", "3", "--data-dir", data, "--screenshot", aFile + "/shot.png"},
       "screenshot"},
      {"a data folder that is a file", {"--headless", "--frames", "3", "--data-dir", aFile}, "(it is not a folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran r = RunGame(c.args, home);
    EXPECT_NE(r.code, 0) << r.out << r.err;
    // The message may come on either stream, so both are searched together.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
  }
  // The same run with outputs that can be made succeeds.
  const Ran fine = RunGame({"--headless", "--frames", "3", "--data-dir", data}, home);
  EXPECT_EQ(fine.code, 0) << fine.out << fine.err;
}

// The process ends without taking the session apart: what it printed, recorded, logged, drew and
// saved must all be in its files by then.
TEST(CommandLine, AHeadlessRunThatEndsLeavesEveryFileItWroteWhole) {
  test_support::TempDir home("cli-end");
  const std::string script = home.File("tap.txt"), data = home.File("saves");
  test_support::WriteFile(script, "20 down 270 640\n21 up 270 640\n");
  const Ran r = RunGame({"--headless", "--frames", "30", "--seed", "3", "--script", script, "--record", home.File("rec.txt"),
                         "--log", home.File("run.log"), "--screenshot", home.File("shot.png"), "--start-level", "3",
                         "--data-dir", data},
                        home);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string last = "Ran 30 frames headless.\n";
  ASSERT_GE(r.out.size(), last.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
  EXPECT_NE(r.out.find("Audio: output off, running silent"), std::string::npos) << "the log's lines printed before it";
  EXPECT_EQ(test_support::ReadFile(home.File("rec.txt")), "# Emberline input recording\n20 down 270 640\n21 up 270 640\n");
  EXPECT_NE(test_support::ReadFile(home.File("run.log")).find("Audio: output off, running silent"), std::string::npos);
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;
  if (fs::exists(home.File("shot.png"))) {  // absent only without headless GL, which the log says
    EXPECT_TRUE(engine::ReadPng(home.File("shot.png"), w, h, pixels));
    EXPECT_EQ(w * h, 540 * 960);
  }
  const nlohmann::json prefs = nlohmann::json::parse(test_support::ReadFile(data + "/prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object()) << "the saved progress is a whole file";
  EXPECT_EQ(prefs["values"]["Level"]["int"], 2) << prefs.dump();  // level 3, counted from 0
}

// Pixels in which two PNG files differ, or -1 when either cannot be read or the sizes differ.
long DifferentPixels(const std::string& a, const std::string& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<std::uint8_t> pa, pb;
  if (!engine::ReadPng(a, wa, ha, pa) || !engine::ReadPng(b, wb, hb, pb) || wa != wb || ha != hb) return -1;
  long n = 0;
  for (std::size_t i = 0; i < pa.size(); i += 4) n += std::memcmp(&pa[i], &pb[i], 4) != 0;
  return n;
}

TEST(CommandLine, AScreenshotRunSavesWhatARunDrawingEveryFrameShowsAndLogsTheSame) {
  test_support::TempDir home("cli-shot");
  const std::string script = home.File("tap.txt");
  test_support::WriteFile(script, "20 down 270 640\n21 up 270 640\n");  // into play: trail, sparks
  const auto run = [&](const std::string& name, std::vector<std::string> more, const std::string& assets = "") {
    std::vector<std::string> args = {"--headless", "--frames", "150", "--seed", "3", "--script", script,
                                     "--data-dir", home.File(name + "-data"), "--log", home.File(name + ".log")};
    if (!assets.empty()) args.insert(args.end(), {"--assets", assets});
    args.insert(args.end(), more.begin(), more.end());
    const Ran r = RunGame(args, home);
    EXPECT_EQ(r.code, 0) << name << ": " << r.out << r.err;
    return r;
  };
  run("lone", {"--screenshot", home.File("lone.png")});
  run("every", {"--shots", home.File("every"), "--every", "1"});  // draws all 150 frames
  if (!fs::exists(home.File("every/frame_000150.png"))) GTEST_SKIP() << "no headless GL here";
  EXPECT_EQ(DifferentPixels(home.File("lone.png"), home.File("every/frame_000150.png")), 0)
      << "the last frame drawn alone looks as it does after every frame before it was drawn";
  EXPECT_EQ(test_support::ReadFile(home.File("lone.log")), test_support::ReadFile(home.File("every.log")));

  // Without the baked atlas the font bakes its own at start: the texts look the same.
  const std::string assets = home.File("assets");
  fs::copy(std::string(EMBER_SOURCE_DIR) + "/Assets", assets, fs::copy_options::recursive);
  fs::remove(assets + "/fonts/Comfortaa-Bold.ttf.atlas");
  const Ran baked = run("baked", {"--screenshot", home.File("baked.png")}, assets);
  EXPECT_NE((baked.out + baked.err).find("Comfortaa-Bold.ttf.atlas: no baked atlas"), std::string::npos) << baked.err;
  EXPECT_EQ(DifferentPixels(home.File("lone.png"), home.File("baked.png")), 0);
}

// A script's Escape is the window's: the first closes the settings it opened, the second, in
// Ready, ends the run there, long before its frame budget.
TEST(CommandLine, AScriptsEscapeClosesTheSettingsThenQuitsFromReady) {
  test_support::TempDir home("cli-escape");
  const std::string script = home.File("escape.txt");
  test_support::WriteFile(script, "30 tap Setting/SettingBtn\n90 key Escape\n150 key Escape\n");
  const Ran r = RunGame({"--headless", "--frames", "600", "--script", script, "--data-dir", home.File("data")}, home);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Ran 150 frames headless."), std::string::npos) << r.out;

  // Only Escape on open settings: they close and the run goes on to its budget.
  test_support::WriteFile(script, "30 tap Setting/SettingBtn\n90 key Escape\n");
  const Ran closed = RunGame({"--headless", "--frames", "200", "--script", script, "--data-dir", home.File("data")}, home);
  EXPECT_NE(closed.out.find("Ran 200 frames headless."), std::string::npos) << closed.out;
}

// The help names the folder the screenshot key saves into, and that is where a run's key 1 puts
// its picture: beside the Assets folder, not in the data folder.
TEST(CommandLine, TheScreenshotKeySavesWhereTheHelpSays) {
  test_support::TempDir home("cli-keyshot");
  const Ran help = RunGame({"--help"}, home);
  EXPECT_EQ(help.code, 0);
  ASSERT_NE(help.out.find("Emberline_Screenshot/WxH beside it"), std::string::npos) << help.out;
  const std::size_t dataLine = help.out.find("--data-dir");
  ASSERT_NE(dataLine, std::string::npos);
  EXPECT_EQ(help.out.substr(dataLine, help.out.find('\n', dataLine) - dataLine).find("screenshot"), std::string::npos)
      << "the data folder holds no screenshots";

  fs::create_symlink(std::string(EMBER_SOURCE_DIR) + "/Assets", home.File("Assets"));
  const std::string script = home.File("key.txt");
  test_support::WriteFile(script, "20 key 1\n");
  const Ran r = RunGame({"--headless", "--frames", "30", "--script", script, "--assets", home.File("Assets"),
                         "--data-dir", home.File("data")},
                        home);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  const fs::path folder = home.File("Emberline_Screenshot/540x960");
  if ((r.out + r.err).find("no headless GL context") != std::string::npos) GTEST_SKIP() << "no headless GL here";
  int shots = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) shots += e.path().extension() == ".png";
  EXPECT_EQ(shots, 1) << folder;
  for (const auto& e : fs::recursive_directory_iterator(home.File("data"), ec))
    EXPECT_NE(e.path().extension(), ".png") << e.path();
}

}  // namespace
