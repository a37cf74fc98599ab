// GLFW window creation with an OpenGL ES 3.0 context, and its events as engine input.
#include "engine/platform/desktop/GlfwWindow.h"

#include <GLFW/glfw3.h>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/RasteriserThreads.h"

namespace engine {

namespace {

// glfwInit/glfwTerminate are process-wide; windows share one initialisation.
int g_windows = 0;

void ErrorCallback(int code, const char* text) {
  Log::Error(std::string("GLFW error ") + std::to_string(code) + ": " + (text ? text : ""));
}

// Null until Create stores the user pointer, which is why the callbacks check it.
GlfwWindow* Self(GLFWwindow* w) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

}  // namespace

GlfwWindow::~GlfwWindow() { Destroy(); }

bool GlfwWindow::Create(const Options& options) {
  Destroy();
  // GLFW allows this before glfwInit, so the reason for a failed initialisation reaches the log
  // too.
  glfwSetErrorCallback(ErrorCallback);
  if (g_windows == 0 && !glfwInit()) {
    Log::Error("GlfwWindow: cannot initialise GLFW (no display?)");
    return false;
  }
  // Counted before the window exists; the failure path below takes it back and shuts GLFW down if
  // no other window is open.
  ++g_windows;
  LimitRasteriserThreads();
  // Hints stay set between windows, so they start from the defaults each time.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);
  glfwWindowHint(GLFW_SAMPLES, options.samples);
  window_ = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window_ && options.samples > 0) {
    // Some drivers refuse multisampled window surfaces; a plain one still plays.
    glfwWindowHint(GLFW_SAMPLES, 0);
    window_ = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  }
  if (!window_) {
    Log::Error("GlfwWindow: cannot create an OpenGL ES 3.0 window");
    if (--g_windows == 0) glfwTerminate();
    return false;
  }
  // Set before the callbacks are registered, so each of them can find its object.
  glfwSetWindowUserPointer(window_, this);
  glfwMakeContextCurrent(window_);
  // The swap interval belongs to the current context, so this has to follow
  // glfwMakeContextCurrent.
  glfwSwapInterval(options.vsync ? 1 : 0);
  // The callbacks report only later changes, so the starting size and focus are read here.
  glfwGetFramebufferSize(window_, &fbWidth_, &fbHeight_);
  focused_ = glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE;
  iconified_ = glfwGetWindowAttrib(window_, GLFW_ICONIFIED) == GLFW_TRUE;
  glfwSetMouseButtonCallback(window_, MouseButtonCallback);
  glfwSetCursorPosCallback(window_, CursorPosCallback);
  glfwSetKeyCallback(window_, KeyCallback);
  glfwSetWindowFocusCallback(window_, FocusCallback);
  glfwSetWindowIconifyCallback(window_, IconifyCallback);
  glfwSetFramebufferSizeCallback(window_, FramebufferSizeCallback);
  return true;
}

void GlfwWindow::Destroy() {
  if (!window_) return;
  glfwDestroyWindow(window_);
  window_ = nullptr;
  // Terminating GLFW destroys all remaining windows, so only the last one to go may do it.
  if (--g_windows == 0) glfwTerminate();
}

// With no window this is true, so a loop that runs until close also ends after a failed Create.
bool GlfwWindow::ShouldClose() const { return !window_ || glfwWindowShouldClose(window_); }
void GlfwWindow::RequestClose() {
  if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}
// Handles the events of all GLFW windows in the process, and the callbacks below run inside this
// call.
void GlfwWindow::PollEvents() { glfwPollEvents(); }
void GlfwWindow::WaitEvents(double seconds) { glfwWaitEventsTimeout(seconds); }
void GlfwWindow::SwapBuffers() {
  if (window_) glfwSwapBuffers(window_);
}
void GlfwWindow::MakeCurrent() {
  if (window_) glfwMakeContextCurrent(window_);
}
void GlfwWindow::SetTitle(const std::string& title) {
  if (window_) glfwSetWindowTitle(window_, title.c_str());
}

// Scales by framebuffer size over window size, then flips y. In a 540x960 window with a 1080x1920
// framebuffer, the cursor at (100, 200) becomes (200, 1920 - 400) = (200, 1520). A window side of
// 0 would divide by zero, so its scale falls back to 1.
void GlfwWindow::ToPixels(double wx, double wy, double& px, double& py) const {
  int ww = 1, wh = 1;
  glfwGetWindowSize(window_, &ww, &wh);
  const double sx = ww > 0 ? static_cast<double>(fbWidth_) / ww : 1.0;
  const double sy = wh > 0 ? static_cast<double>(fbHeight_) / wh : 1.0;
  px = wx * sx;
  py = static_cast<double>(fbHeight_) - wy * sy;
}

void GlfwWindow::MouseButtonCallback(GLFWwindow* w, int button, int action, int) {
  GlfwWindow* self = Self(w);
  if (!self || button != GLFW_MOUSE_BUTTON_LEFT) return;
  double cx = 0, cy = 0;
  // GLFW's button event carries no position, so the cursor is asked for here.
  glfwGetCursorPos(w, &cx, &cy);
  double px = 0, py = 0;
  self->ToPixels(cx, cy, px, py);
  Input::Push({action == GLFW_PRESS ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
               {static_cast<float>(px), static_cast<float>(py)}, keys::Unknown});
}

void GlfwWindow::CursorPosCallback(GLFWwindow* w, double x, double y) {
  GlfwWindow* self = Self(w);
  if (!self) return;
  double px = 0, py = 0;
  self->ToPixels(x, y, px, py);
  Input::Push({InputEvent::Type::PointerMove, {static_cast<float>(px), static_cast<float>(py)}, keys::Unknown});
}

void GlfwWindow::KeyCallback(GLFWwindow* w, int key, int, int action, int) {
  if (!Self(w) || action == GLFW_REPEAT) return;
  Input::Push({action == GLFW_PRESS ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, {}, key});
}

// Compares Active() before and after, so two events for one change give one call. If minimising
// first takes the focus, onActive(false) runs then, and the iconify event that follows finds
// Active() already false. The fields are stored before the call, so the handler reads the new
// state.
void GlfwWindow::SetFocusState(bool focused, bool iconified) {
  const bool was = Active();
  focused_ = focused;
  iconified_ = iconified;
  if (Active() != was && onActive) onActive(Active());
}

void GlfwWindow::FocusCallback(GLFWwindow* w, int focused) {
  // Each of these two callbacks passes on the other flag as it stands, since GLFW reports focus
  // and minimising separately.
  if (GlfwWindow* self = Self(w)) self->SetFocusState(focused == GLFW_TRUE, self->iconified_);
}

void GlfwWindow::IconifyCallback(GLFWwindow* w, int iconified) {
  if (GlfwWindow* self = Self(w)) self->SetFocusState(self->focused_, iconified == GLFW_TRUE);
}

void GlfwWindow::FramebufferSizeCallback(GLFWwindow* w, int width, int height) {
  GlfwWindow* self = Self(w);
  if (!self) return;
  // Even an empty size is recorded, so the getters and ToPixels follow the real framebuffer.
  self->fbWidth_ = width;
  self->fbHeight_ = height;
  if (width <= 0 || height <= 0) return;
  // Screen changes before the event is queued, so whoever handles the event already finds the new
  // size there.
  Screen::SetSize(width, height);
  Input::Push({InputEvent::Type::Resize, {static_cast<float>(width), static_cast<float>(height)}, keys::Unknown});
}

}  // namespace engine
