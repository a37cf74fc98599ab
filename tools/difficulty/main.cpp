// emberline-difficulty: how hard each level is for a person, measured with seeded runs of the
// player-like bot. Prints the table (markdown) on stdout; runs are shared out to worker
// processes, each playing whole game sessions headless, bounded by frames.
//
//   emberline-difficulty [--runs 200] [--levels 1-60] [--jobs N] [--assets DIR] [--csv FILE]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "game/automation/Difficulty.h"

namespace fs = std::filesystem;

namespace {

struct Args {
  int runs = 200;
  int first = 1, last = 0;  // last 0: to the end of the list
  int jobs = 0;
  std::string assets, csv;
};

const char* kUsage =
    "usage: emberline-difficulty [--runs N] [--levels A-B | --levels N] [--jobs N] [--assets DIR] [--csv FILE]\n";

bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (k == "--runs") a.runs = std::atoi(v.c_str());
    else if (k == "--jobs") a.jobs = std::atoi(v.c_str());
    else if (k == "--assets") a.assets = v;
    else if (k == "--csv") a.csv = v;
    else if (k == "--levels") {
      if (std::sscanf(v.c_str(), "%d-%d", &a.first, &a.last) == 1) a.last = a.first;
    } else
      return false;
  }
  return a.runs > 0 && a.first >= 1;
}

struct Job {
  int number, run;
};

// Plays the jobs of one worker and writes one outcome line each to `out`.
void Work(const std::vector<Job>& jobs, const std::string& assets, const std::string& dataDir, const std::string& out) {
  std::ofstream file(out);
  for (const Job& j : jobs) {
    const automation::RunOutcome r =
        automation::PlayLikeAPlayer(assets, dataDir, j.number, automation::RunSeed(j.number, j.run));
    file << automation::OutcomeLine(j.number, j.run, r) << "\n";
    file.flush();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, a)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (a.assets.empty()) a.assets = engine::Application::FindAssetsNear(argv[0]);
  const std::vector<automation::LevelFacts> levels = automation::ReadLevelFacts(a.assets);
  if (levels.empty()) {
    std::fprintf(stderr, "emberline-difficulty: no levels in %s/Data/LevelFactory.json\n", a.assets.c_str());
    return 2;
  }
  if (a.last == 0 || a.last > static_cast<int>(levels.size())) a.last = static_cast<int>(levels.size());
  if (a.jobs <= 0) a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  // Runs are dealt out in turn, so every worker gets a mix of short and long levels.
  std::vector<std::vector<Job>> work(static_cast<size_t>(a.jobs));
  size_t k = 0;
  for (int run = 0; run < a.runs; ++run)
    for (int n = a.first; n <= a.last; ++n) work[k++ % work.size()].push_back({n, run});

  const fs::path scratch = fs::temp_directory_path() / ("emberline-difficulty-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::vector<pid_t> workers;
  for (size_t w = 0; w < work.size(); ++w) {
    const std::string out = (scratch / ("worker" + std::to_string(w) + ".txt")).string();
    const pid_t pid = fork();
    if (pid == 0) {
      Work(work[w], a.assets, (scratch / ("data" + std::to_string(w))).string(), out);
      std::fflush(nullptr);
      _exit(0);
    }
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    workers.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : workers) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }

  std::map<int, std::vector<automation::RunOutcome>> byLevel;
  for (size_t w = 0; w < work.size(); ++w) {
    std::ifstream in(scratch / ("worker" + std::to_string(w) + ".txt"));
    std::string line;
    while (std::getline(in, line)) {
      int number = 0, run = 0;
      automation::RunOutcome r;
      if (automation::ParseOutcomeLine(line, number, run, r)) byLevel[number].push_back(r);
    }
  }
  fs::remove_all(scratch);

  std::vector<automation::LevelDifficulty> table;
  for (int n = a.first; n <= a.last; ++n) {
    const auto& runs = byLevel[n];
    if (static_cast<int>(runs.size()) != a.runs) ok = false;
    table.push_back(automation::Summarise(levels[static_cast<size_t>(n - 1)], runs));
  }
  std::fputs(automation::DifficultyTable(table).c_str(), stdout);
  if (!a.csv.empty()) std::ofstream(a.csv) << automation::DifficultyCsv(table);
  if (!ok) std::fprintf(stderr, "emberline-difficulty: a worker failed; some runs are missing\n");
  return ok ? 0 : 1;
}
