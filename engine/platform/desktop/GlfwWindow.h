// A desktop window with an OpenGL ES 3.0 context (through EGL), for playing on a computer.
// The desktop's one translation of window input into the engine's input queue: the left mouse
// button is pointer button 0 (the finger), the cursor its position in framebuffer pixels from
// the lower left, keys go in with their GLFW codes (repeats left out). The std::function hooks
// see the same events afterwards, and the window events (focus, iconify, resize).
#pragma once
#include <functional>
#include <string>

struct GLFWwindow;

namespace engine {

class GlfwWindow {
 public:
  struct Options {
    int width = 540;
    int height = 960;
    std::string title = "Emberline";
    bool vsync = true;
    bool resizable = true;
    int samples = 4;  // multisampling of the window's framebuffer, 0 for none
  };

  GlfwWindow() = default;
  ~GlfwWindow();
  GlfwWindow(const GlfwWindow&) = delete;
  GlfwWindow& operator=(const GlfwWindow&) = delete;

  bool Create() { return Create(Options{}); }
  bool Create(const Options& options);
  void Destroy();
  bool IsOpen() const { return window_ != nullptr; }

  bool ShouldClose() const;
  void RequestClose();
  void PollEvents();
  void SwapBuffers();
  void MakeCurrent();
  void SetTitle(const std::string& title);

  // Size of the drawable area in pixels (differs from window size on high-density screens).
  int FramebufferWidth() const { return fbWidth_; }
  int FramebufferHeight() const { return fbHeight_; }
  bool Focused() const { return focused_; }
  bool Iconified() const { return iconified_; }
  GLFWwindow* Handle() const { return window_; }

  // Called after the event went into the input queue. button: 0 left, 1 right, 2 middle;
  // pressed true on press. Position is the cursor's.
  std::function<void(int button, bool pressed, double x, double y)> onMouseButton;
  std::function<void(double x, double y)> onCursorPos;
  // GLFW key codes; action 0 release, 1 press, 2 repeat.
  std::function<void(int key, int scancode, int action, int mods)> onKey;
  std::function<void(bool focused)> onFocus;
  std::function<void(bool iconified)> onIconify;
  std::function<void(int framebufferWidth, int framebufferHeight)> onResize;

 private:
  // Window coordinates (top-left origin, screen units) to framebuffer pixels from the lower left.
  void ToPixels(double wx, double wy, double& px, double& py) const;

  static void MouseButtonCallback(GLFWwindow* w, int button, int action, int mods);
  static void CursorPosCallback(GLFWwindow* w, double x, double y);
  static void KeyCallback(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void FocusCallback(GLFWwindow* w, int focused);
  static void IconifyCallback(GLFWwindow* w, int iconified);
  static void FramebufferSizeCallback(GLFWwindow* w, int width, int height);

  GLFWwindow* window_ = nullptr;
  int fbWidth_ = 0, fbHeight_ = 0;
  bool focused_ = true, iconified_ = false;
};

}  // namespace engine
