// Surfaceless EGL (falling back to an EGL device, then the default display with a tiny pbuffer)
// plus an FBO.
#include "engine/platform/EglHeadless.h"

#include "engine/core/Log.h"
#include "engine/platform/RasteriserThreads.h"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

// A browser always has its canvas context; there is no headless mode there.
EglHeadless::~EglHeadless() = default;
bool EglHeadless::Create(int, int, int, bool) { return Fail("no headless GL in the browser"); }
void EglHeadless::Destroy() {}
bool EglHeadless::Resize(int, int) { return false; }
bool EglHeadless::MakeCurrent() { return false; }
void EglHeadless::ReleaseCurrent() {}
bool EglHeadless::BuildFramebuffer() { return false; }
void EglHeadless::FreeFramebuffer() {}
bool EglHeadless::Fail(const std::string& why) {
  error_ = why;
  return false;
}

#else

namespace {

// Several contexts may share one EGLDisplay in a process (eglGetDisplay returns the same one),
// so a display is terminated only when its last user goes.
struct DisplayUse {
  // Handle in the untyped form the class keeps in display_. It stays in the slot after the last
  // user goes, so it means something only while users is above zero.
  void* display = nullptr;
  int users = 0;
};
DisplayUse g_displays[4];

// Counts one more user of a display: an entry already in use for it goes up by one, otherwise the
// first free slot starts at 1. Create calls this once per successful initialisation and Destroy
// undoes it through RemoveDisplayUser.
void AddDisplayUser(void* display) {
  for (auto& d : g_displays)
    if (d.display == display && d.users > 0) {
      ++d.users;
      return;
    }
  // Runs only when no live entry matched, so one display never holds two slots at once.
  for (auto& d : g_displays)
    if (d.users == 0) {
      d = {display, 1};
      return;
    }
}

// True when this was the last user.
bool RemoveDisplayUser(void* display) {
  // With two contexts on one display, the first removal takes users from 2 to 1 and returns false,
  // the second takes it to 0 and returns true, which also frees the slot.
  for (auto& d : g_displays)
    if (d.display == display && d.users > 0) return --d.users == 0;
  return false;
}

// Finds `name` as a whole word in a space-separated extension list. A plain substring search would
// also accept a longer extension that merely starts with the name. `name` must not be empty, as
// the search moves on by its length.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    // The test for the list's start comes first, so p[-1] is read only when a character precedes
    // the match.
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// eglGetError reports on the latest EGL call of this thread and then resets, so this must run
// straight after the call that failed. As an argument of Fail it is evaluated before Fail's
// Destroy makes further EGL calls.
std::string EglErrorText(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what,
                static_cast<unsigned>(eglGetError()));
  return buf;
}

}  // namespace

EglHeadless::~EglHeadless() { Destroy(); }

// Shared exit for a failed Create: whatever was built so far is released, while the reason
// survives because Destroy leaves error_ alone.
bool EglHeadless::Fail(const std::string& why) {
  error_ = why;
  Log::Error("EglHeadless: " + why);
  Destroy();
  return false;
}

// Works down a list of display sources until one initialises, then builds config, context,
// optional pbuffer and framebuffer in that order, each needing the one before. Calling it on a
// live object drops the old context first.
bool EglHeadless::Create(int width, int height, int samples, bool allowSurfaceless) {
  Destroy();
  error_.clear();
  if (width <= 0 || height <= 0) return Fail("framebuffer size must be positive");

  LimitRasteriserThreads();
  EGLDisplay display = EGL_NO_DISPLAY;
  bool surfaceless = false;
  // Client extensions are asked for without a display. The answer may be null, which HasExtension
  // takes as an empty list, so both platform routes are skipped and the default display is used.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (allowSurfaceless && HasExtension(clientExts, "EGL_MESA_platform_surfaceless") &&
      HasExtension(clientExts, "EGL_EXT_platform_base")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      surfaceless = display != EGL_NO_DISPLAY;
    }
  }
  EGLint major = 0, minor = 0;
  if (surfaceless && !eglInitialize(display, &major, &minor)) {
    // Both values go back to their start, so the device route below is tried and the later config
    // and pbuffer choices do not assume the surfaceless platform.
    surfaceless = false;
    display = EGL_NO_DISPLAY;
  }
  // Next, a rendering device without any window system (headless servers, containers).
  if (display == EGL_NO_DISPLAY && HasExtension(clientExts, "EGL_EXT_platform_device") &&
      HasExtension(clientExts, "EGL_EXT_device_enumeration")) {
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // At most eight devices are looked at, and the first whose display initialises wins. One that
    // fails leaves `display` unset, so the loop goes on to the next.
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices && getPlatformDisplay && queryDevices(8, devices, &count)) {
      for (EGLint i = 0; i < count && display == EGL_NO_DISPLAY; ++i) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) display = d;
      }
    }
  }
  if (display == EGL_NO_DISPLAY) {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) return Fail("no EGL display");
    if (!eglInitialize(display, &major, &minor)) return Fail(EglErrorText("eglInitialize"));
  }
  // From here Destroy has something to undo. The display is counted at once, so a failure in a
  // later step gives back exactly the one use taken here.
  display_ = display;
  surfaceless_ = surfaceless;
  AddDisplayUser(display_);

  if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail(EglErrorText("eglBindAPI"));
  // EGL looks for window-capable configs when no surface type is given, so the surfaceless case
  // passes an explicit 0 to ask for no surface support.
  const EGLint surfaceType = surfaceless ? 0 : EGL_PBUFFER_BIT;
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                  EGL_SURFACE_TYPE,    surfaceType,
                                  EGL_RED_SIZE,        8,
                                  EGL_GREEN_SIZE,      8,
                                  EGL_BLUE_SIZE,       8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount < 1)
    return Fail(EglErrorText("eglChooseConfig (OpenGL ES 3)"));

  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
  context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context_ == EGL_NO_CONTEXT) {
    // The member holds nullptr for no context, which is what IsValid, MakeCurrent and Destroy
    // test.
    context_ = nullptr;
    return Fail(EglErrorText("eglCreateContext (OpenGL ES 3.0)"));
  }
  const char* displayExts = eglQueryString(display, EGL_EXTENSIONS);
  // A device or default display can also do without the pbuffer if it lets a context be current
  // with no surface; surfaceless_ still stays false then.
  if (!surfaceless && !HasExtension(displayExts, "EGL_KHR_surfaceless_context")) {
    // The framebuffer object is where pixels go; the pbuffer only makes the context current.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (surface_ == EGL_NO_SURFACE) {
      surface_ = nullptr;
      return Fail(EglErrorText("eglCreatePbufferSurface"));
    }
  }
  // The GL calls below, from the renderer name to the framebuffer, need the context current on
  // this thread.
  if (!MakeCurrent()) return Fail(EglErrorText("eglMakeCurrent"));
  if (const GLubyte* name = glGetString(GL_RENDERER))
    rendererName_ = reinterpret_cast<const char*>(name);

  // Negative requests become 0, and larger ones are cut to the driver's limit: asking for 16 where
  // the limit is 4 gives 4. Both 0 and 1 mean plain storage in BuildFramebuffer.
  samples_ = std::max(0, samples);
  if (samples_ > 1) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(samples_, static_cast<int>(maxSamples));
  }
  width_ = width;
  height_ = height;
  if (!BuildFramebuffer()) return Fail("framebuffer incomplete");
  return true;
}

bool EglHeadless::MakeCurrent() {
  if (!display_ || !context_) return false;
  // No stored surface means binding the context without one, which Create allows only where the
  // platform or display supports it.
  EGLSurface s = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), s, s,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Acts on the calling thread, so it has to be called on the one where the context is current.
void EglHeadless::ReleaseCurrent() {
  if (display_) eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// An unchanged size returns true at once and keeps the contents. Otherwise the context becomes
// current on this thread, since the old GL objects can only be deleted and new ones made there.
bool EglHeadless::Resize(int width, int height) {
  if (!context_ || width <= 0 || height <= 0) return false;
  if (width == width_ && height == height_) return true;
  MakeCurrent();
  FreeFramebuffer();
  width_ = width;
  height_ = height;
  return BuildFramebuffer();
}

// Reads width_, height_ and samples_, so callers set them first. It leaves the new framebuffer
// bound and the viewport covering it.
bool EglHeadless::BuildFramebuffer() {
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  if (samples_ > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth must use the same sample count as colour, or the framebuffer is incomplete.
  if (samples_ > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_,
                                     height_);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glViewport(0, 0, width_, height_);
  return complete;
}

void EglHeadless::FreeFramebuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second call do nothing.
  fbo_ = color_ = depth_ = 0;
}

// Tears down in reverse order of creation, and does nothing when no display is held, so Create,
// Fail and the destructor can all call it freely.
void EglHeadless::Destroy() {
  if (!display_) return;
  EGLDisplay display = static_cast<EGLDisplay>(display_);
  if (context_) {
    // GL objects are deleted while their context is current; the context is then released, because
    // EGL puts off destroying one that is still current.
    MakeCurrent();
    FreeFramebuffer();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
  }
  if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
  // Terminating invalidates every context on the display, so it waits for the last user.
  if (RemoveDisplayUser(display_)) eglTerminate(display);
  display_ = context_ = surface_ = nullptr;
  width_ = height_ = 0;
  surfaceless_ = false;
}

#endif

}  // namespace engine
