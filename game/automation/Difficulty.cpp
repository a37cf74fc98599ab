// Player-like runs of one level, and the difficulty table made of them.
#include "game/automation/Difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/automation/LevelCheck.h"
#include "game/boot/GameSession.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFactory.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/ColliderBase.h"
#include "game/obstacles/ObstacleTypes.h"

namespace automation {
namespace {

namespace fs = std::filesystem;
using ORVEX::Manager::GameManager;
using ORVEX::Manager::SceneManager;

// What an obstacle logs when the lava touches it, after its name.
constexpr std::string_view kTouched = "碰撞到岩浆";
// A hazard ended the run when its touch came this few frames before the failure: the failure
// check runs in the lava's next update.
constexpr std::int64_t kHitToFailFrames = 3;

// The obstacles the lava touched in this run, by name, with the frame of the touch.
class TouchLog : public engine::LogSink {
 public:
  struct Touch {
    std::string name;
    std::int64_t frame;
  };
  TouchLog() { engine::Log::AddSink(this); }
  ~TouchLog() override { engine::Log::RemoveSink(this); }
  TouchLog(const TouchLog&) = delete;
  TouchLog& operator=(const TouchLog&) = delete;
  void Write(engine::LogLevel, std::string_view text, std::int64_t frame) override {
    if (text.size() > kTouched.size() && text.substr(text.size() - kTouched.size()) == kTouched)
      touches.push_back({std::string(text.substr(0, text.size() - kTouched.size())), frame});
  }
  std::vector<Touch> touches;
};

// The hazard touched just before the failure at `failFrame`, as (hazard, name).
std::pair<std::string, std::string> HazardBefore(const TouchLog& log, std::int64_t failFrame, const Scene& scene) {
  for (auto t = log.touches.rbegin(); t != log.touches.rend() && t->frame >= failFrame - kHitToFailFrames; ++t)
    for (const auto& ref : scene.Colliders())
      if (const auto* c = dynamic_cast<const ColliderBase*>(ref.Get()); c && c->GameObject().Name() == t->name) {
        // "spike", "cold pool", "off the ground" (the edge zones): what its type says it is.
        const std::string hazard = obstacles::HazardOf(*c);
        if (!hazard.empty()) return {hazard, t->name};
      }
  return {};
}

// "First steps" and "stones straight ahead ..." from a first line such as
// // Level 1, "First steps": stones straight ahead ... .
void ReadTitle(const std::string& file, LevelFacts& facts) {
  std::string line;
  if (!engine::ReadFileText(file, line) || line.empty()) return;
  line.resize(std::min(line.find('\n'), line.size()));
  const size_t open = line.find('"');
  const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  if (close == std::string::npos) return;
  facts.title = line.substr(open + 1, close - open - 1);
  size_t rest = line.find_first_not_of(": ", close + 1);
  if (rest == std::string::npos) return;
  std::string teaches = line.substr(rest);
  while (!teaches.empty() && (teaches.back() == '.' || teaches.back() == ' ')) teaches.pop_back();
  facts.teaches = teaches;
}

float Median(std::vector<float> v) {
  if (v.empty()) return 0.0f;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

std::string Fixed(float v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

// A number as a stream writes it by default: six significant digits, an exponent when shorter.
std::string Plain(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

}  // namespace

std::vector<LevelFacts> ReadLevelFacts(const std::string& assets) {
  // Templates load into the world that is current, so one stands by while they are read.
  engine::World world;
  engine::Assets::Instance().SetRoot(assets);
  engine::Application::SetDataPath(assets);
  std::vector<LevelFacts> out;
  const auto* factory = engine::Assets::Instance().Load<LevelFactory>("Data/LevelFactory");
  if (!factory) return out;
  const std::vector<std::string> paths = LevelPaths();
  for (size_t i = 0; i < factory->scenes.size(); ++i) {
    LevelFacts f;
    f.number = static_cast<int>(i) + 1;
    if (const Scene* s = factory->Template(i)) f.goalDistance = GoalDistance(s->GameObject());
    if (i < paths.size()) ReadTitle(assets + "/" + paths[i] + ".json", f);
    out.push_back(std::move(f));
  }
  return out;
}

std::uint64_t RunSeed(int number, int run) {
  return static_cast<std::uint64_t>(number) * 1000003ULL + static_cast<std::uint64_t>(run) * 7919ULL + 17ULL;
}

namespace {

// Runs the session to the run's end: the win, the failure or the frame bound.
void Play(game::GameSession& session, const TouchLog& touches, RunOutcome& out) {
  std::string error;
  if (!session.Start(error)) {
    out.hazard = "no start";
    return;
  }

  engine::Ref<GameManager> gm;
  float startX = 0.0f, goal = 0.0f;
  std::int64_t bound = 0;
  bool ended = false;
  session.afterFrame.push_back([&](game::GameSession& s) {
    if (!gm) gm = s.World().FindComponent<GameManager>(true);
    Scene* scene = SceneManager::Instance().Scene();
    Lava* lava = Lava::Active.Get();
    HeadNode* head = lava ? lava->head() : nullptr;
    if (!gm || !scene || !head || !lava->behaviour()) return;
    if (bound == 0) {
      startX = scene->startTrans ? scene->startTrans->GetTransform().Position().x : 0.0f;
      goal = std::max(1.0f, GoalDistance(scene->GameObject()));
      // Time to start and fly in, twice the straight run, and some over.
      const float seconds = 5.0f + 2.0f * goal / std::max(0.1f, head->moveSpeed) + 10.0f;
      bound = s.Frame() + static_cast<std::int64_t>(seconds * 60.0f);
    }
    out.along = (startX - head->GetTransform().Position().x) / goal;
    out.frames = static_cast<int>(s.Frame());
    const GameState state = gm->state;
    if (state == GameState::Complete) {
      out.won = true;
      out.powerLeft = lava->behaviour()->curPower;
      ended = true;
    } else if (state == GameState::Fail) {
      auto [hazard, spot] = HazardBefore(touches, s.Frame(), *scene);
      // Past the goal's distance, whatever ended the run, the vent was missed.
      if (out.along > 1.0f) hazard = "missed the vent", spot.clear();
      if (hazard.empty()) hazard = "ran dry";
      out.hazard = hazard;
      out.spot = spot;
      ended = true;
    } else if (s.Frame() >= bound) {
      out.hazard = "no end";
      ended = true;
    }
    if (ended) s.RequestStop();
  });
  session.RunHeadless();
  if (!ended) out.hazard = "no end";
  // A game that raised on the way is no measure of the level.
  if (session.World().HookFailures() > 0) out = RunOutcome{false, 0.0f, out.along, "game error", "", out.frames};
}

}  // namespace

RunOutcome PlayLikeAPlayer(const std::string& assets, const std::string& dataDir, int number, std::uint64_t seed) {
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir, ec);

  game::SessionOptions o;
  o.assets = assets;
  o.dataDir = dataDir;
  o.terminalLog = false;
  o.levelLines = false;
  o.autoplay = true;
  o.likeAPlayer = true;
  o.seed = seed;
  o.startLevel = number - 1;
  // The outer bound: the longest level played twice over, with its start and some over.
  o.frames = 60 * (15 + 2 * 60 + 10);
  RunOutcome out;
  {
    TouchLog touches;
    game::GameSession session(o);
    Play(session, touches, out);
  }
  fs::remove_all(dataDir, ec);
  return out;
}


LevelDifficulty Summarise(const LevelFacts& level, const std::vector<RunOutcome>& runs) {
  LevelDifficulty d;
  d.level = level;
  d.runs = static_cast<int>(runs.size());
  std::vector<float> powers, along;
  std::map<std::string, int> byHazard, bySpot;
  for (const RunOutcome& r : runs) {
    if (r.won) {
      ++d.wins;
      powers.push_back(r.powerLeft);
      continue;
    }
    along.push_back(r.along);
    ++byHazard[r.hazard];
    if (!r.spot.empty()) ++bySpot[r.spot];
  }
  d.medianPower = Median(powers);
  d.medianFailAlong = Median(along);
  d.failsBy.assign(byHazard.begin(), byHazard.end());
  std::stable_sort(d.failsBy.begin(), d.failsBy.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [spot, n] : bySpot)
    if (n > d.deadliestRuns) d.deadliest = spot, d.deadliestRuns = n;
  return d;
}

std::string DifficultyTable(const std::vector<LevelDifficulty>& levels) {
  std::string t = "| # | Name | Teaches | Runs | Win | Power at goal | Failures end by | Failures end at | Deadliest |\n";
  t += "|---|---|---|---|---|---|---|---|---|\n";
  for (const LevelDifficulty& d : levels) {
    std::string fails;
    for (const auto& [hazard, n] : d.failsBy) fails += (fails.empty() ? "" : ", ") + hazard + " " + std::to_string(n);
    const int failed = d.runs - d.wins;
    t += "| " + std::to_string(d.level.number) + " | " + d.level.title + " | " + d.level.teaches + " | " +
         std::to_string(d.runs) + " | " + Fixed(100.0f * d.WinShare(), 0) + "% | " +
         (d.wins > 0 ? Fixed(d.medianPower, 1) : "-") + " | " + (failed > 0 ? fails : "-") + " | " +
         (failed > 0 ? Fixed(100.0f * d.medianFailAlong, 0) + "%" : "-") + " | " +
         (d.deadliestRuns > 0 ? d.deadliest + " (" + std::to_string(d.deadliestRuns) + ")" : "-") + " |\n";
  }
  return t;
}

std::string DifficultyCsv(const std::vector<LevelDifficulty>& levels) {
  std::string t = "level,title,runs,wins,win_share,median_power,median_fail_along\n";
  for (const LevelDifficulty& d : levels)
    t += std::to_string(d.level.number) + ",\"" + d.level.title + "\"," + std::to_string(d.runs) + "," +
         std::to_string(d.wins) + "," + Fixed(d.WinShare(), 3) + "," + Fixed(d.medianPower, 2) + "," +
         Fixed(d.medianFailAlong, 3) + "\n";
  return t;
}

std::string OutcomeLine(int number, int run, const RunOutcome& r) {
  return std::to_string(number) + '\t' + std::to_string(run) + '\t' + (r.won ? "1" : "0") + '\t' +
         Plain(r.powerLeft) + '\t' + Plain(r.along) + '\t' + std::to_string(r.frames) + '\t' + r.hazard + '\t' +
         r.spot;
}

bool ParseOutcomeLine(const std::string& line, int& number, int& run, RunOutcome& r) {
  // The fields between tabs, as a stream reads them: nothing after a last tab is a field.
  std::vector<std::string> f;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = std::min(line.find('\t', at), line.size());
    f.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (f.size() < 7) return false;
  if (f.size() < 8) f.emplace_back();
  try {
    number = std::stoi(f[0]);
    run = std::stoi(f[1]);
    r.won = f[2] == "1";
    r.powerLeft = std::stof(f[3]);
    r.along = std::stof(f[4]);
    r.frames = std::stoi(f[5]);
  } catch (const std::exception&) {
    return false;
  }
  r.hazard = f[6];
  r.spot = f[7];
  return true;
}

}  // namespace automation
