// The input state of the current frame: pointer button 0, pointer position in pixels (origin
// lower left), touches, keys, and the key events of the GUI pass. Fed by the window, a script
// file or the self-playing bot through Input::Push; the world applies queued events at the
// start of each frame.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Key codes use the window library's numbering (printable keys are their ASCII upper-case code).
namespace keys {
constexpr int Unknown = -1;
constexpr int Space = 32;
constexpr int Alpha0 = 48, Alpha1 = 49, Alpha2 = 50, Alpha3 = 51, Alpha4 = 52, Alpha5 = 53, Alpha6 = 54,
              Alpha7 = 55, Alpha8 = 56, Alpha9 = 57;
constexpr int A = 65, Z = 90;
constexpr int Escape = 256, Enter = 257, Tab = 258, Backspace = 259;
constexpr int Right = 262, Left = 263, Down = 264, Up = 265;
constexpr int F1 = 290, F12 = 301;
// Parses names such as "1", "A", "Space", "Escape", "F1"; Unknown when not a key.
int FromName(std::string_view name);
std::string Name(int key);
}  // namespace keys

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

struct KeyEvent {
  int key = keys::Unknown;
  bool down = true;
};

struct InputEvent {
  enum class Type { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, TouchBegin, TouchMove, TouchEnd, Resize, Quit };
  Type type = Type::PointerMove;
  glm::vec2 position{0.0f};  // pixels, origin lower left (Resize: width, height)
  int key = keys::Unknown;
};

class Input {
 public:
  // Frame state.
  static bool GetMouseButtonDown(int button);  // went down this frame
  static bool GetMouseButtonUp(int button);    // went up this frame
  static bool GetMouseButton(int button);      // held
  static glm::vec3 MousePosition();            // pixels, z = 0
  // Where pointer 0 went down this frame, before any move that came after it in the same frame
  // (a slow frame rate gathers a press and the start of a drag into one frame); the pointer's
  // position when it did not go down this frame.
  static glm::vec3 PressPosition();
  static int TouchCount();
  static Touch GetTouch(int index);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  static bool GetKey(int key);
  static bool AnyKeyDown();
  static const std::vector<KeyEvent>& KeyEvents();  // this frame's, in order
  static bool QuitRequested();
  // The screen size the last Resize event of this frame gave (whole pixels), or nothing. Sizes
  // outside 1 to kMaxScreenSide a side are left out with a warning.
  static std::optional<glm::ivec2> NewScreenSize();
  static constexpr int kMaxScreenSide = 16384;

  // Feeding. Events pushed before a frame are applied at its start, in order.
  static void Push(const InputEvent& e);
  // Called by the world at the start of a frame (after the frame counter moved on).
  static void BeginFrame(std::int64_t frame);

  // A source polled at the start of every frame before queued events are applied (script
  // player, bot). It pushes the events of that frame.
  using Source = std::function<void(std::int64_t frame)>;
  static void SetSource(Source s);
  // Every applied event of a frame goes to the recorder (writes a replay script).
  using Recorder = std::function<void(std::int64_t frame, const InputEvent&)>;
  static void SetRecorder(Recorder r);

  // Back to a fresh state: no events, nothing held, no source or recorder (a new run or world).
  static void Reset();
};

// Plays a script file: one event a line, "<frame> down|move|up <x> <y>", "<frame> tap <ui-path>",
// "<frame> key <name>", "<frame> size <w> <h>", "<frame> quit"; '#' starts a comment.
class ScriptPlayer {
 public:
  struct Line {
    std::int64_t frame = 0;
    enum class Kind { Down, Move, Up, Tap, Key, Size, Quit } kind = Kind::Move;
    glm::vec2 xy{0.0f};
    std::string path;  // Tap
    int key = keys::Unknown;
    int lineNumber = 0;
  };
  // Parses the file; on a bad line returns false with "file:line: what was expected" in `error`.
  bool Load(const std::string& path, std::string& error);
  bool Parse(std::string_view text, const std::string& fileName, std::string& error);
  const std::vector<Line>& Lines() const { return lines_; }
  // Turns a UI path into the pixel centre of that node (installed by the UI layer).
  using TapResolver = std::function<std::optional<glm::vec2>(std::string_view path)>;
  void SetTapResolver(TapResolver r) { resolver_ = std::move(r); }
  // Pushes the events of `frame` (taps: down now, up next frame).
  void Emit(std::int64_t frame);
  bool Finished(std::int64_t frame) const;

 private:
  std::vector<Line> lines_;
  size_t next_ = 0;
  TapResolver resolver_;
  std::vector<std::pair<std::int64_t, glm::vec2>> pendingUps_;
  std::vector<std::pair<std::int64_t, int>> pendingKeyUps_;
};

// Writes the input of a run as a script that ScriptPlayer plays back exactly.
class ScriptRecorder {
 public:
  bool Open(const std::string& path);
  void Record(std::int64_t frame, const InputEvent& e);
  void Close();
  ~ScriptRecorder() { Close(); }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace engine
