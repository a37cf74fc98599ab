// Parsing of the emberline command line.
#include "Options.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <cstdlib>
#include <cstring>

namespace {
// Turns the command-line arguments into an Options value and then into the session options the
// game starts from. ParseOptions walks the arguments once, sends number texts through the small
// strict converters below, checks ranges and stores what passes; the first bad argument ends the
// walk with a message. ToSessionOptions then copies the result across, changing the level from
// counting from 1 to counting from 0. The converters report only whether the whole text was a
// number, so each caller applies its own limits.
bool ToInt64(std::string_view s, std::int64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ToFloat(const char* s, float& v) {
  char* end = nullptr;
  // strtof skips leading spaces and reads "inf" and "nan", and gives infinity on overflow, hence
  // the finite check. An empty text leaves end at its terminator and would pass as 0 without the
  // test of *s.
  v = std::strtof(s, &end);
  return *s && end && *end == '\0' && std::isfinite(v);
}
// "540x960": two whole numbers and nothing else.
bool ToSize(std::string_view s, std::int64_t& w, std::int64_t& h) {
  // Splits at the first x, so "540x960x2" leaves "960x2" for the height and fails, as does the
  // empty half of "540x". Signs are not checked here: "-5x10" succeeds, and the caller must reject
  // it.
  const std::size_t x = s.find('x');
  return x != std::string_view::npos && ToInt64(s.substr(0, x), w) && ToInt64(s.substr(x + 1), h);
}
// The shortest frame a run may ask for (a thousand frames a second) and the longest.
constexpr float kMinFixedDt = 0.001f, kMaxFixedDt = 1.0f;
}  // namespace

const char* UsageText() {
  // The sizes, ranges and defaults quoted here are plain text, so a change to them in the parser
  // or in Options has to be repeated here.
  return "usage: emberline [options]\n"
         "  --headless              no window (renders through EGL only for --screenshot/--shots)\n"
         "  --size WxH              screen size in pixels (default 540x960)\n"
         "  --frames N              stop after N frames\n"
         "  --fixed-dt S            every frame lasts S seconds (default real time; 1/60 headless)\n"
         "  --seed N                seed of the shared random source\n"
         "  --script FILE           drive input from a script file\n"
         "  --record FILE           write this run's input as a script file\n"
         "  --stretch-drags SHARE   with --script: each sideways drag SHARE (0.1 = 10%) further or\n"
         "                          shorter at random, seeded by --seed (tools/forgiveness.sh)\n"
         "  --start-level N         start at level N (1 = the first) instead of the saved one\n"
         "  --autoplay              the self-playing bot plays\n"
         "  --like-a-player         with --autoplay: a bot that plays as a person does (late,\n"
         "                          misjudging its drags; seeded by --seed)\n"
         "  --levels N              with --autoplay: stop after N completed levels\n"
         "  --data-dir DIR          preferences and analytics (default XDG data home)\n"
         "  --assets DIR            the game's Assets folder (default beside the executable); the\n"
         "                          screenshot key (1) saves into Emberline_Screenshot/WxH beside it\n"
         "  --log FILE              also write the log to FILE\n"
         "  --screenshot FILE       write the last frame as PNG\n"
         "  --shots DIR --every N   write a PNG every N frames\n"
         "  --reduced-motion        no camera shake or flashes\n"
         "  --sound                 headless: play the sound as well, frames kept to real time\n";
}

// Options before a bad one are already stored in o when this returns false. A repeated option
// overwrites its earlier value, and --help does not stop the walk, so a bad option after it still
// fails.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      // Moving i makes the loop skip the value. The next argument is taken whatever it looks like:
      // "--log --headless" logs to a file named "--headless".
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--like-a-player") o.likeAPlayer = true;
    else if (a == "--reduced-motion") o.reducedMotion = true;
    else if (a == "--sound") o.sound = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--size") {
      if (!value(v)) return false;
      std::int64_t w = 0, h = 0;
      // The limits are tested on the 64-bit values, so the casts to int below cannot lose
      // anything.
      if (!ToSize(v, w, h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "--size expects WxH with whole numbers from 1 to 16384, e.g. 540x960, got '" + std::string(v) + "'";
        return false;
      }
      o.width = static_cast<int>(w), o.height = static_cast<int>(h);
    } else if (a == "--frames" || a == "--levels" || a == "--every" || a == "--seed" || a == "--start-level") {
      if (!value(v)) return false;
      std::int64_t n = 0;
      // Counts that the game keeps as int stay within it, rather than wrapping round.
      const std::int64_t most = a == "--levels" || a == "--every" || a == "--start-level" ? INT_MAX : INT64_MAX;
      // With --levels, 3000000000 exceeds 2147483647 and is refused; with --frames it is accepted.
      if (!ToInt64(v, n) || n < 0 || n > most) {
        error = a + " expects a whole number from 0 to " + std::to_string(most) + ", got '" + v + "'";
        return false;
      }
      if (a == "--frames") o.frames = n;
      else if (a == "--levels") o.levels = static_cast<int>(n);
      else if (a == "--every") o.every = n > 0 ? static_cast<int>(n) : 1;
      else if (a == "--start-level") {
        // Zero passes the shared range check above, so it is turned away here.
        if (n < 1) {
          error = "--start-level counts from 1, got '" + std::string(v) + "'";
          return false;
        }
        o.startLevel = static_cast<int>(n);
      } else {
        // This last branch takes whatever the tests above did not name; a new option added to the
        // outer condition needs its own test or it would set the seed.
        o.seed = static_cast<std::uint64_t>(n);
        // Tells an explicit "--seed 0" from the default seed, which is also 0.
        o.seedGiven = true;
      }
    } else if (a == "--stretch-drags") {
      if (!value(v)) return false;
      float f = 0;
      // Zero is allowed and 1 is not.
      if (!ToFloat(v, f) || f < 0 || f >= 1) {
        error = "--stretch-drags expects a share between 0 and 1, got '" + std::string(v) + "'";
        return false;
      }
      o.stretchDrags = f;
    } else if (a == "--fixed-dt") {
      if (!value(v)) return false;
      float f = 0;
      // Both ends are allowed: "0.001" is read as a float, the same type as the limit, so it
      // compares equal.
      if (!ToFloat(v, f) || f < kMinFixedDt || f > kMaxFixedDt) {
        error = "--fixed-dt expects seconds from 0.001 to 1, got '" + std::string(v) + "'";
        return false;
      }
      o.fixedDt = f;
    } else if (a == "--script" || a == "--record" || a == "--data-dir" || a == "--assets" || a == "--log" ||
               a == "--screenshot" || a == "--shots") {
      if (!value(v)) return false;
      std::string s = v;
      // An empty path would quietly mean "the default" (for --data-dir, the player's own saves).
      if (s.empty()) {
        error = a + " needs a path, got an empty one";
        return false;
      }
      // The final else stands for --shots, so another path option needs its own test before it.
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

// The help and seedGiven flags are not carried over. An empty assets path passes through as it is,
// and main.cpp then looks for the folder near the executable.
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
  s.stretchDrags = o.stretchDrags;
  // "--start-level 1" becomes 0. Without the option, the session's own default stays.
  if (o.startLevel) s.startLevel = *o.startLevel - 1;
  s.autoplay = o.autoplay;
  s.likeAPlayer = o.likeAPlayer;
  s.levels = o.levels;
  s.dataDir = o.dataDir;
  s.assets = o.assets;
  s.log = o.log;
  s.screenshot = o.screenshot;
  s.shotsDir = o.shotsDir;
  s.every = o.every;
  s.reducedMotion = o.reducedMotion;
  // A run in a window sets this to true afterwards, so --sound matters only to headless runs.
  s.wantAudio = o.sound;
  return s;
}
