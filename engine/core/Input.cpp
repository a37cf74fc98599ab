// Frame input state, the script player and the recorder.
#include "engine/core/Input.h"

#include "engine/core/FileText.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace engine {
namespace {
// The input the getters read, plus the queue and hooks that feed it. BeginFrame clears down, up,
// keysDown, keysUp, keyEvents and newSize every frame, while pointer, held, keysHeld, unfinished
// touches and quit carry over until an event or Reset changes them.
struct State {
  std::vector<InputEvent> queue;
  bool down = false, up = false, held = false;
  glm::vec2 pointer{0.0f};
  glm::vec2 pressedAt{0.0f};  // where this frame's press happened
  std::vector<int> keysDown, keysUp, keysHeld;
  std::vector<KeyEvent> keyEvents;
  std::vector<Touch> touches;
  bool quit = false;
  std::optional<glm::ivec2> newSize;
  Input::Source source;
  Input::Recorder recorder;
};
// The one state behind the static Input functions, built on first use so that it does not depend
// on the order of static initialisation.
State& S() {
  static State s;
  return s;
}
bool Has(const std::vector<int>& v, int k) { return std::find(v.begin(), v.end(), k) != v.end(); }
}  // namespace

namespace keys {
// Single characters are upper-cased and tried first, so "a" gives 65 and "F" alone is the letter,
// 70. Longer names must match in exact case. Function keys count up from F1: "F12" gives 290 + 12
// - 1 = 301, while "F0", "F13" and "F1x" end as Unknown, because the number must be in range and
// use up the rest of the name.
int FromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
  }
  struct Named {
    const char* name;
    int key;
  };
  static const Named kNames[] = {{"Space", Space},   {"Escape", Escape}, {"Enter", Enter}, {"Tab", Tab},
                                 {"Backspace", Backspace}, {"Right", Right}, {"Left", Left},
                                 {"Down", Down},     {"Up", Up}};
  for (const auto& n : kNames)
    if (name == n.name) return n.key;
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    auto r = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (r.ec == std::errc() && r.ptr == name.data() + name.size() && n >= 1 && n <= 12) return F1 + n - 1;
  }
  return Unknown;
}
// For the codes it knows, gives the spelling that FromName reads back: 65 becomes "A" and 292
// becomes "F3" (292 - 290 + 1).
std::string Name(int key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  switch (key) {
    case Space: return "Space";
    case Escape: return "Escape";
    case Enter: return "Enter";
    case Tab: return "Tab";
    case Backspace: return "Backspace";
    case Right: return "Right";
    case Left: return "Left";
    case Down: return "Down";
    case Up: return "Up";
    default: break;
  }
  if (key >= F1 && key <= F12) return "F" + std::to_string(key - F1 + 1);
  return "Unknown";
}
}  // namespace keys

bool Input::GetMouseButtonDown(int b) { return b == 0 && S().down; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().up; }
bool Input::GetMouseButton(int b) { return b == 0 && S().held; }
glm::vec3 Input::MousePosition() { return glm::vec3(S().pointer, 0.0f); }
glm::vec3 Input::PressPosition() { return glm::vec3(S().down ? S().pressedAt : S().pointer, 0.0f); }
int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range gives a default Touch, whose phase is Began, so callers should stay below
// TouchCount rather than judge by the phase.
Touch Input::GetTouch(int i) {
  const auto& t = S().touches;
  return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}
bool Input::GetKeyDown(int k) { return Has(S().keysDown, k); }
bool Input::GetKeyUp(int k) { return Has(S().keysUp, k); }
bool Input::GetKey(int k) { return Has(S().keysHeld, k); }
bool Input::AnyKeyDown() { return !S().keysDown.empty(); }
const std::vector<KeyEvent>& Input::KeyEvents() { return S().keyEvents; }
bool Input::QuitRequested() { return S().quit; }
std::optional<glm::ivec2> Input::NewScreenSize() { return S().newSize; }

// Only queues the event; the getters show no change until a BeginFrame applies it.
void Input::Push(const InputEvent& e) { S().queue.push_back(e); }
void Input::SetSource(Source s) { S().source = std::move(s); }
void Input::SetRecorder(Recorder r) { S().recorder = std::move(r); }

// Works in a fixed order: last frame's edges are dropped and touches aged, then the source is
// polled, then the queue is applied. Clearing after the events were applied would hide them from
// the frame they belong to.
void Input::BeginFrame(std::int64_t frame) {
  State& s = S();
  s.down = s.up = false;
  s.keysDown.clear();
  s.keysUp.clear();
  s.keyEvents.clear();
  s.newSize.reset();
  // Touches that ended last frame leave; the others become stationary until they move.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                  s.touches.end());
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;
  // The source pushes into the same queue, so its events are applied in this very frame, behind
  // those pushed since the previous one.
  if (s.source) s.source(frame);
  for (const InputEvent& e : s.queue) {
    // The recorder sees events from the source too, in the order they are applied. The loop walks
    // the queue in place, so a recorder must not call Push, which could move the vector's storage.
    if (s.recorder) s.recorder(frame, e);
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        s.pointer = e.position;
        s.pressedAt = e.position;
        s.down = true;
        s.held = true;
        break;
      // A press and release gathered into one frame leave down and up both true and held false, so
      // a quick click still shows to code that watches the edges.
      case InputEvent::Type::PointerUp:
        s.pointer = e.position;
        s.up = true;
        s.held = false;
        break;
      case InputEvent::Type::PointerMove: s.pointer = e.position; break;
      case InputEvent::Type::KeyDown:
        // A repeated KeyDown adds no second entry to keysHeld, yet it still counts as going down
        // this frame and as a key event.
        if (!Has(s.keysHeld, e.key)) s.keysHeld.push_back(e.key);
        s.keysDown.push_back(e.key);
        s.keyEvents.push_back({e.key, true});
        break;
      case InputEvent::Type::KeyUp:
        s.keysHeld.erase(std::remove(s.keysHeld.begin(), s.keysHeld.end(), e.key), s.keysHeld.end());
        s.keysUp.push_back(e.key);
        s.keyEvents.push_back({e.key, false});
        break;
      case InputEvent::Type::TouchBegin:
        s.touches.push_back({e.key, e.position, TouchPhase::Began});
        break;
      case InputEvent::Type::TouchMove:
        for (auto& t : s.touches)
          if (t.fingerId == e.key) {
            t.position = e.position;
            // A touch that begins and moves within one frame stays Began, so that readers do not
            // miss its start; it keeps the newer position.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
          }
        break;
      case InputEvent::Type::TouchEnd:
        for (auto& t : s.touches)
          if (t.fingerId == e.key) {
            t.position = e.position;
            // The touch stays listed for the rest of this frame so that Ended can be seen, and the
            // next BeginFrame removes it. One that begins and ends within a frame shows only
            // Ended.
            t.phase = TouchPhase::Ended;
          }
        break;
      case InputEvent::Type::Resize: {
        // The session makes the screen and what draws follow it, so a replayed size acts as
        // the window's did.
        const glm::vec2 r = glm::round(e.position);
        // The range is tested on the rounded value, so 16384.4 passes as 16384 and 0.4 is refused
        // as 0. NaN fails these comparisons as well. The test must come before the conversion to
        // int, which is undefined for floats an int cannot hold. A refused size leaves an earlier
        // good one from the same frame in place.
        if (r.x >= 1.0f && r.y >= 1.0f && r.x <= kMaxScreenSide && r.y <= kMaxScreenSide)
          s.newSize = glm::ivec2(r);
        else {
          char text[96];
          std::snprintf(text, sizeof text, "input: a screen size of %g x %g pixels is left alone (1 to %d a side)", r.x,
                        r.y, kMaxScreenSide);
          Log::Warn(text);
        }
        break;
      }
      case InputEvent::Type::Quit: s.quit = true; break;
    }
  }
  s.queue.clear();
}

void Input::Reset() {
  State& s = S();
  s = State{};
}

// ---- script player ---------------------------------------------------------------------------

bool ScriptPlayer::Load(const std::string& path, std::string& error) {
  // A script is a few kilobytes of text; a folder, a device or a huge file is refused unread.
  constexpr std::uintmax_t kMaxScriptBytes = 64u * 1024u * 1024u;
  // With an error code passed in, the filesystem calls report trouble through their results
  // instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    error = path + ": cannot open the script file (it does not exist)";
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": the script is not a file";
    return false;
  }
  // On failure file_size returns the largest uintmax_t, so a file whose size cannot be found is
  // refused here as well.
  if (std::filesystem::file_size(path, ec) > kMaxScriptBytes) {
    error = path + ": the script is too large";
    return false;
  }
  std::string text;
  if (!ReadFileText(path, text)) {
    error = path + ": cannot open the script file";
    return false;
  }
  return Parse(text, path, error);
}

namespace {
// Screen coordinates in pixels: finite and within a generous screen.
constexpr float kMaxCoordinate = 1.0e6f;
// The whole word must be a number: "12px" stops strtof early and fails the end test, and an empty
// word fails too. The copy is needed because strtof wants a terminated string, which a view into
// the script is not.
bool ParseFloat(std::string_view s, float& out) {
  std::string tmp(s);
  char* end = nullptr;
  out = std::strtof(tmp.c_str(), &end);
  return !tmp.empty() && end == tmp.c_str() + tmp.size() && std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
}
// A word of the script as it may appear in a message.
std::string Quote(std::string_view word) { return "'" + PrintableText(word.substr(0, 40)) + (word.size() > 40 ? "...'" : "'"); }
}  // namespace

// Replaces the loaded lines and starts from the first one again. Each text line is cut at '#',
// split at white space and checked in full before it is stored. A carriage return counts as white
// space, so files with either kind of line ending parse alike.
bool ScriptPlayer::Parse(std::string_view text, const std::string& fileName, std::string& error) {
  lines_.clear();
  next_ = 0;
  int number = 0;
  std::int64_t lastFrame = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view raw = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++number;
    // The cut is made before the split into words, so a '#' ends the line wherever it stands, even
    // inside a UI path.
    if (const size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < raw.size()) {
      while (i < raw.size() && std::isspace(static_cast<unsigned char>(raw[i]))) ++i;
      size_t j = i;
      while (j < raw.size() && !std::isspace(static_cast<unsigned char>(raw[j]))) ++j;
      if (j > i) words.push_back(raw.substr(i, j - i));
      i = j;
    }
    if (words.empty()) {
      // Without a final newline, eol equals the text's size on the last line. Blank and comment
      // lines leave the loop here, lines with an event at the bottom.
      if (eol == text.size()) break;
      continue;
    }
    // Dropping the lines already parsed means a script with one bad line plays nothing at all, not
    // its first half.
    auto fail = [&](const std::string& what) {
      error = fileName + ":" + std::to_string(number) + ": " + what;
      lines_.clear();
      return false;
    };
    Line line;
    line.lineNumber = number;
    long long frame = 0;
    // from_chars takes no leading space or plus sign, and the pointer test refuses trailing
    // characters such as the "x" in "12x".
    auto r = std::from_chars(words[0].data(), words[0].data() + words[0].size(), frame);
    if (r.ec != std::errc() || r.ptr != words[0].data() + words[0].size() || frame < 1)
      return fail("expected a frame number (1 or more) at the start of the line, got " + Quote(words[0]));
    // Equal frames are allowed, so several events can share one. Emit relies on this order: it
    // stops at the first line whose frame is still to come.
    if (frame < lastFrame) return fail("frame numbers must not go down (previous line had frame " + std::to_string(lastFrame) + ")");
    lastFrame = frame;
    line.frame = frame;
    if (words.size() < 2) return fail("expected an event after the frame number (down, move, up, tap, key, size, quit)");
    const std::string_view verb = words[1];
    if (verb == "down" || verb == "move" || verb == "up" || verb == "size") {
      if (words.size() != 4) return fail("expected '" + std::string(verb) + " <x> <y>'");
      if (!ParseFloat(words[2], line.xy.x) || !ParseFloat(words[3], line.xy.y))
        return fail("expected two numbers (finite, at most 1e6) after '" + std::string(verb) + "'");
      line.kind = verb == "down" ? Line::Kind::Down : verb == "move" ? Line::Kind::Move : verb == "up" ? Line::Kind::Up : Line::Kind::Size;
    } else if (verb == "tap") {
      if (words.size() != 3) return fail("expected 'tap <ui-path>'");
      line.kind = Line::Kind::Tap;
      line.path = std::string(words[2]);
    } else if (verb == "key") {
      if (words.size() != 3) return fail("expected 'key <name>'");
      line.kind = Line::Kind::Key;
      line.key = keys::FromName(words[2]);
      if (line.key == keys::Unknown) return fail("unknown key name " + Quote(words[2]));
    } else if (verb == "quit") {
      if (words.size() != 2) return fail("expected nothing after 'quit'");
      line.kind = Line::Kind::Quit;
    } else {
      return fail("unknown event " + Quote(verb) + " (expected down, move, up, tap, key, size or quit)");
    }
    lines_.push_back(std::move(line));
    if (eol == text.size()) break;
  }
  return true;
}

// Releases that have fallen due go out before new lines. With taps on frames 5 and 6, frame 6
// pushes the first tap's up and then the second's down; the other way round, the button would end
// the frame released. Comparing with <= lets frames that were skipped catch up.
void ScriptPlayer::Emit(std::int64_t frame) {
  for (auto it = pendingUps_.begin(); it != pendingUps_.end();) {
    if (it->first <= frame) {
      Input::Push({InputEvent::Type::PointerUp, it->second, keys::Unknown});
      it = pendingUps_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = pendingKeyUps_.begin(); it != pendingKeyUps_.end();) {
    if (it->first <= frame) {
      Input::Push({InputEvent::Type::KeyUp, {}, it->second});
      it = pendingKeyUps_.erase(it);
    } else {
      ++it;
    }
  }
  while (next_ < lines_.size() && lines_[next_].frame <= frame) {
    const Line& l = lines_[next_++];
    switch (l.kind) {
      case Line::Kind::Down: Input::Push({InputEvent::Type::PointerDown, l.xy, keys::Unknown}); break;
      case Line::Kind::Move: Input::Push({InputEvent::Type::PointerMove, l.xy, keys::Unknown}); break;
      case Line::Kind::Up: Input::Push({InputEvent::Type::PointerUp, l.xy, keys::Unknown}); break;
      case Line::Kind::Size: Input::Push({InputEvent::Type::Resize, l.xy, keys::Unknown}); break;
      case Line::Kind::Quit: Input::Push({InputEvent::Type::Quit, {}, keys::Unknown}); break;
      case Line::Kind::Key:
        Input::Push({InputEvent::Type::KeyDown, {}, l.key});
        // Counted from the frame being played, not the one in the script: a key line for frame 3
        // that is first reached in frame 7 is released in frame 8, so the key is held for a frame
        // either way.
        pendingKeyUps_.push_back({frame + 1, l.key});
        break;
      case Line::Kind::Tap: {
        // The path is looked up when the tap is played, so the node must exist by then. Without a
        // resolver or a node, neither the down nor the up is pushed and the script goes on. The up
        // reuses the point found here, even if the node moves in between.
        std::optional<glm::vec2> at = resolver_ ? resolver_(l.path) : std::nullopt;
        if (!at) {
          std::fprintf(stderr, "script line %d: no UI node at '%s'\n", l.lineNumber, l.path.c_str());
          break;
        }
        Input::Push({InputEvent::Type::PointerDown, *at, keys::Unknown});
        pendingUps_.push_back({frame + 1, *at});
        break;
      }
    }
  }
}

// A last tap or key keeps this false until Emit has pushed its release, so stopping on true does
// not cut the release off.
bool ScriptPlayer::Finished(std::int64_t frame) const {
  return next_ >= lines_.size() && pendingUps_.empty() && pendingKeyUps_.empty();
}

// ---- recorder --------------------------------------------------------------------------------

bool ScriptRecorder::Open(const std::string& path) {
  // Closes a recording still in progress, whose handle would otherwise be lost when file_ is
  // overwritten.
  Close();
  file_ = std::fopen(path.c_str(), "w");
  if (file_) std::fprintf(file_, "# Emberline input recording\n");
  return file_ != nullptr;
}

// Writes the line forms that Parse reads. Events must arrive in frame order, or the script would
// be refused on playback.
void ScriptRecorder::Record(std::int64_t frame, const InputEvent& e) {
  if (!file_) return;
  const long long f = static_cast<long long>(frame);
  // Nine significant digits reproduce a float exactly.
  switch (e.type) {
    case InputEvent::Type::PointerDown: std::fprintf(file_, "%lld down %.9g %.9g\n", f, e.position.x, e.position.y); break;
    case InputEvent::Type::PointerMove: std::fprintf(file_, "%lld move %.9g %.9g\n", f, e.position.x, e.position.y); break;
    case InputEvent::Type::PointerUp: std::fprintf(file_, "%lld up %.9g %.9g\n", f, e.position.x, e.position.y); break;
    case InputEvent::Type::KeyDown: std::fprintf(file_, "%lld key %s\n", f, keys::Name(e.key).c_str()); break;
    case InputEvent::Type::Resize: std::fprintf(file_, "%lld size %.9g %.9g\n", f, e.position.x, e.position.y); break;
    case InputEvent::Type::Quit: std::fprintf(file_, "%lld quit\n", f); break;
    default: break;  // key ups follow from "key"; touches are recorded as pointer events by the page
  }
  // Flushing after each event hands the line to the system, so a run that crashes still leaves its
  // input up to that point.
  std::fflush(file_);
}

void ScriptRecorder::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace engine
