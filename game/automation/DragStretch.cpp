// Sideways stretches of held drags made longer or shorter.
#include "game/automation/DragStretch.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace automation {
namespace {

struct PointerLine {
  long long frame = 0;
  char kind[8] = {};
  float x = 0.0f, y = 0.0f;
};

// "12 move 270 400": the pointer lines the stretch changes; false for anything else.
bool ParsePointer(const std::string& line, PointerLine& out) {
  char rest = 0;
  if (std::sscanf(line.c_str(), " %lld %7s %f %f %c", &out.frame, out.kind, &out.x, &out.y, &rest) != 4) return false;
  const std::string kind = out.kind;
  return kind == "down" || kind == "move" || kind == "up";
}

}  // namespace

std::string StretchDrags(std::string_view script, float share, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string out;

  bool held = false;
  float lastX = 0.0f;          // the recorded x of the pointer's latest line
  float shift = 0.0f;          // what the stretches of this hold so far added to every later x
  bool inStretch = false;
  int direction = 0;
  float stretchFrom = 0.0f;    // recorded x where the current stretch began
  float factor = 1.0f;
  long long lastMoveFrame = 0;
  auto endStretch = [&] {
    if (inStretch) shift += (factor - 1.0f) * (lastX - stretchFrom);
    inStretch = false;
  };
  // Where the pointer goes for a recorded x in the current hold.
  auto mapped = [&](float x) { return inStretch ? stretchFrom + shift + factor * (x - stretchFrom) : x + shift; };

  // Line by line, as a stream reads lines: a last line without its newline counts too.
  for (std::size_t at = 0; at < script.size();) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    const std::string line(script.substr(at, end - at));
    at = end + 1;
    PointerLine p;
    if (!ParsePointer(line, p)) {
      out += line + "\n";
      continue;
    }
    const std::string kind = p.kind;
    float x = p.x;
    if (kind == "down") {
      held = true;
      shift = 0.0f;
      inStretch = false;
    } else if (held) {
      const float dx = p.x - lastX;
      const int dir = dx > 0.0f ? 1 : dx < 0.0f ? -1 : 0;
      if (kind == "move" && dir != 0) {
        if (!inStretch || dir != direction || p.frame - lastMoveFrame > kStretchRestFrames) {
          endStretch();
          inStretch = true;
          direction = dir;
          stretchFrom = lastX;
          factor = (random() & 1u) ? 1.0f + share : 1.0f - share;
        }
        lastMoveFrame = p.frame;
      }
      x = mapped(p.x);
      if (kind == "up") {
        held = false;
        inStretch = false;
      }
    }
    lastX = p.x;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld %s %.9g %.9g", p.frame, p.kind, x, p.y);
    out += buf;
    out += '\n';
  }
  return out;
}

}  // namespace automation
