// A desktop window with an OpenGL ES 3.0 context (through EGL), for playing on a computer.
// The desktop's one translation of window events into the engine, as the browser page's is in
// engine/platform/web: the left mouse button is pointer button 0 (the finger), the cursor its
// position in framebuffer pixels from the lower left, keys go in with their GLFW codes (repeats
// left out) and new framebuffer sizes (also set as the Screen's at once; an empty one, as a
// minimised window may report, is left out), all through the input queue. A GLFW window has no
// touches. Focus and minimising become one fact, whether the
// window is in front of the player (`onActive`), which the app hands to the game.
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
  // Sleeps until an event comes, at most `seconds`, then handles it like PollEvents.
  void WaitEvents(double seconds);
  void SwapBuffers();
  void MakeCurrent();
  void SetTitle(const std::string& title);

  // Size of the drawable area in pixels (differs from window size on high-density screens).
  int FramebufferWidth() const { return fbWidth_; }
  int FramebufferHeight() const { return fbHeight_; }
  bool Focused() const { return focused_; }
  bool Iconified() const { return iconified_; }
  GLFWwindow* Handle() const { return window_; }

  // Focused and not minimised: the player sees the window and its input reaches it.
  bool Active() const { return focused_ && !iconified_; }

  // Runs when Active() changes (the window gained or lost focus, was minimised or restored).
  std::function<void(bool active)> onActive;

 private:
  // Window coordinates (top-left origin, screen units) to framebuffer pixels from the lower left.
  void ToPixels(double wx, double wy, double& px, double& py) const;

  static void MouseButtonCallback(GLFWwindow* w, int button, int action, int mods);
  static void CursorPosCallback(GLFWwindow* w, double x, double y);
  static void KeyCallback(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void FocusCallback(GLFWwindow* w, int focused);
  static void IconifyCallback(GLFWwindow* w, int iconified);
  static void FramebufferSizeCallback(GLFWwindow* w, int width, int height);
  // Records a focus or minimise change and calls onActive when Active() changed with it.
  void SetFocusState(bool focused, bool iconified);

  GLFWwindow* window_ = nullptr;
  int fbWidth_ = 0, fbHeight_ = 0;
  bool focused_ = true, iconified_ = false;
};

}  // namespace engine
