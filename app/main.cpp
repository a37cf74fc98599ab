// The emberline executable: parses the command line, picks a platform and runs the frame loop.
#include <cstdio>
#include <string>

#include "Options.h"
#include "engine/core/Application.h"
#include "game/boot/GameSession.h"

namespace {
game::SessionOptions ToSession(const Options& o, const char* argv0) {
  game::SessionOptions s;
  s.headless = o.headless;
  s.width = o.width;
  s.height = o.height;
  s.frames = o.frames;
  s.fixedDt = o.fixedDt;
  s.seed = o.seed;
  s.script = o.script;
  s.record = o.record;
  s.autoplay = o.autoplay;
  s.levels = o.levels;
  s.dataDir = o.dataDir;
  s.assets = o.assets.empty() ? engine::Application::FindAssetsNear(argv0) : o.assets;
  s.log = o.log;
  s.screenshot = o.screenshot;
  s.shotsDir = o.shotsDir;
  s.every = o.every;
  s.reducedMotion = o.reducedMotion;
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "emberline: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (!options.headless) {
    std::fprintf(stderr, "emberline: the window is not available in this build yet; running headless\n");
    options.headless = true;
    if (!options.frames) options.frames = 180;
  }
  game::GameSession session(ToSession(options, argv[0]));
  if (!session.Start(error)) {
    std::fprintf(stderr, "emberline: %s\n", error.c_str());
    return 2;
  }
  const int code = session.RunHeadless();
  std::printf("Ran %lld frames headless.\n", static_cast<long long>(session.Frame()));
  return code;
}
