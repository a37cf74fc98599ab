// Parsing of the emberline command line.
#include "Options.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {
bool ToInt64(const char* s, std::int64_t& v) {
  const char* end = s + std::strlen(s);
  auto r = std::from_chars(s, end, v);
  return r.ec == std::errc() && r.ptr == end;
}
bool ToFloat(const char* s, float& v) {
  char* end = nullptr;
  v = std::strtof(s, &end);
  return *s && end && *end == '\0';
}
}  // namespace

const char* UsageText() {
  return "usage: emberline [options]\n"
         "  --headless              no window (renders through EGL only for --screenshot/--shots)\n"
         "  --size WxH              screen size in pixels (default 540x960)\n"
         "  --frames N              stop after N frames\n"
         "  --fixed-dt S            every frame lasts S seconds (default real time; 1/60 headless)\n"
         "  --seed N                seed of the shared random source\n"
         "  --script FILE           drive input from a script file\n"
         "  --record FILE           write this run's input as a script file\n"
         "  --autoplay              the self-playing bot plays\n"
         "  --levels N              with --autoplay: stop after N completed levels\n"
         "  --data-dir DIR          preferences, analytics and screenshots (default XDG data home)\n"
         "  --assets DIR            the game's Assets folder (default beside the executable)\n"
         "  --log FILE              also write the log to FILE\n"
         "  --screenshot FILE       write the last frame as PNG\n"
         "  --shots DIR --every N   write a PNG every N frames\n"
         "  --reduced-motion        no camera shake or flashes\n"
         "  --sound                 headless: play the sound as well, frames kept to real time\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--reduced-motion") o.reducedMotion = true;
    else if (a == "--sound") o.sound = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "--size expects WxH with positive numbers, e.g. 540x960";
        return false;
      }
      o.width = w, o.height = h;
    } else if (a == "--frames" || a == "--levels" || a == "--every" || a == "--seed") {
      if (!value(v)) return false;
      std::int64_t n = 0;
      if (!ToInt64(v, n) || n < 0) {
        error = a + " expects a whole number of 0 or more, got '" + v + "'";
        return false;
      }
      if (a == "--frames") o.frames = n;
      else if (a == "--levels") o.levels = static_cast<int>(n);
      else if (a == "--every") o.every = n > 0 ? static_cast<int>(n) : 1;
      else {
        o.seed = static_cast<std::uint64_t>(n);
        o.seedGiven = true;
      }
    } else if (a == "--fixed-dt") {
      if (!value(v)) return false;
      float f = 0;
      if (!ToFloat(v, f) || f <= 0 || f > 1) {
        error = "--fixed-dt expects seconds between 0 and 1, got '" + std::string(v) + "'";
        return false;
      }
      o.fixedDt = f;
    } else if (a == "--script" || a == "--record" || a == "--data-dir" || a == "--assets" || a == "--log" ||
               a == "--screenshot" || a == "--shots") {
      if (!value(v)) return false;
      std::string s = v;
      if (a == "--script") o.script = s;
      else if (a == "--record") o.record = s;
      else if (a == "--data-dir") o.dataDir = s;
      else if (a == "--assets") o.assets = s;
      else if (a == "--log") o.log = s;
      else if (a == "--screenshot") o.screenshot = s;
      else o.shotsDir = s;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

game::SessionOptions ToSessionOptions(const Options& o) {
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
  s.assets = o.assets;
  s.log = o.log;
  s.screenshot = o.screenshot;
  s.shotsDir = o.shotsDir;
  s.every = o.every;
  s.reducedMotion = o.reducedMotion;
  s.wantAudio = o.sound;
  return s;
}
