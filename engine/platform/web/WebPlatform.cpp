// The browser platform: C++ side of the page glue in web/js/emberline-pre.js. The page's
// listeners call the exported ember_web_* functions; the EM_JS functions below call the glue.
#include "engine/platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/services/Haptics.h"
#include "engine/ui/SafeArea.h"

// clang-format off
EM_JS(void, ember_js_install_page, (), { EmberWeb.installPage(); });
EM_JS(int, ember_js_can_vibrate, (), { return EmberWeb.canVibrate() ? 1 : 0; });
EM_JS(void, ember_js_vibrate, (int ms), { EmberWeb.vibrate(ms); });
// UTF8ToString makes a JavaScript string out of the C text during the call, so the pointer needs
// to stay valid only until the call returns.
EM_JS(void, ember_js_open_storage, (const char* dir), { EmberWeb.openStorage(UTF8ToString(dir)); });
EM_JS(void, ember_js_persist, (), { EmberWeb.persist(); });
EM_JS(void, ember_js_frame_drawn, (), { EmberWeb.frameDrawn(); });
EM_JS(void, ember_js_screen_awake, (int on), { EmberWeb.setScreenAwake(on !== 0); });
EM_JS(void, ember_js_cannot_draw, (), { EmberWeb.cannotDraw(); });
// A browser with WebGL switched off may not even define the API's classes, and the runtime's
// context creation then throws instead of failing.
EM_JS(int, ember_js_has_webgl2, (), { return typeof WebGL2RenderingContext !== 'undefined' ? 1 : 0; });
EM_JS(void, ember_js_console, (int level, const char* text), { EmberWeb.log(level, UTF8ToString(text)); });
// clang-format on

namespace engine {
namespace {

// Log lines go to the browser console at their level (the page also keeps the errors, so a
// test can see them).
class ConsoleSink final : public LogSink {
 public:
  // The view need not end in a zero byte, but UTF8ToString reads up to one, so the text is first
  // copied into line_. Keeping line_ as a member lets its memory be reused from one log line to
  // the next.
  void Write(LogLevel level, std::string_view text, std::int64_t frame) override {
    line_.assign(text.data(), text.size());
    ember_js_console(static_cast<int>(level), line_.c_str());
  }

 private:
  std::string line_;
};

// A static object, since the log is handed its address in Init and the sink has to outlive that
// call.
ConsoleSink& Console() {
  static ConsoleSink sink;
  return sink;
}

}  // namespace

WebPlatform& WebPlatform::Instance() {
  static WebPlatform platform;
  return platform;
}

bool WebPlatform::Init(bool antialias) {
  if (context_) return true;
  Log::AddSink(&Console());

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;  // the page behind never shows through
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = antialias ? EM_TRUE : EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attrs.failIfMajorPerformanceCaveat = EM_FALSE;
  // The renderer needs no extension beyond WebGL 2 itself; asking the browser for each one it
  // offers (what the runtime does by default) costs start-up time. KHR_parallel_shader_compile
  // is turned on below where offered, so the programs compile on several threads.
  attrs.enableExtensionsByDefault = EM_FALSE;
  // The canvas gets its size first, so the context's drawing buffer is made once at that size
  // instead of at the default size and then again.
  FitCanvas();
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = CanDraw() ? emscripten_webgl_create_context("#canvas", &attrs) : 0;
  if (ctx <= 0) {
    Log::Error("web: this browser cannot draw the game (no WebGL 2 context, code " + std::to_string(ctx) + ")");
    ember_js_cannot_draw();
    return false;
  }
  if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
    Log::Error("web: cannot make the WebGL 2 context current");
    emscripten_webgl_destroy_context(ctx);
    ember_js_cannot_draw();
    return false;
  }
  context_ = static_cast<int>(ctx);
  emscripten_webgl_enable_extension(ctx, "KHR_parallel_shader_compile");

  // Browsers without a vibration motor (or without the API, like most desktops) get no device:
  // the haptics service then only logs.
  if (ember_js_can_vibrate()) Haptics::Instance().SetDevice([](int ms) { ember_js_vibrate(ms); });

  ember_js_install_page();
  return true;
}

bool WebPlatform::CanDraw() { return ember_js_has_webgl2() != 0; }

bool WebPlatform::FitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double dpr = emscripten_get_device_pixel_ratio();
  // Rounds to the nearest device pixel: 411.4 CSS pixels at a ratio of 2.625 give 1079.925, so
  // 1080. An element without layout measures 0 and becomes 1, which keeps sizes above zero.
  const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
  // Setting a canvas' size clears it even when the value is the same, so an unchanged size must
  // stop here.
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  emscripten_set_canvas_element_size("#canvas", w, h);
  Screen::SetSize(w, h);
  Input::Push({InputEvent::Type::Resize, glm::vec2(static_cast<float>(w), static_cast<float>(h)), keys::Unknown});
  return true;
}

void WebPlatform::OpenStorage(const std::string& dir, std::function<void(bool)> done) {
  // State and callback are set before the glue is called, because OnStorageRead drops an answer
  // that arrives in any state but Loading.
  storage_ = Storage::Loading;
  storageDone_ = std::move(done);
  ember_js_open_storage(dir.c_str());
}

void WebPlatform::OnStorageRead(bool ok) {
  if (storage_ != Storage::Loading) return;
  storage_ = ok ? Storage::Ready : Storage::Failed;
  if (ok) {
    // Every write of the preferences file goes on to the browser's storage.
    Preferences::Instance().SetSavedHook([this] { PersistStorage(); });
  } else {
    Log::Warn("web: the browser's storage cannot be read; progress and settings of this visit will not be kept");
  }
  // Moved out and cleared before the call, so `done` may itself call OpenStorage without its new
  // callback being wiped afterwards.
  auto done = std::move(storageDone_);
  storageDone_ = nullptr;
  if (done) done(ok);
}

void WebPlatform::PersistStorage() {
  // Before a successful read the folder in memory may lack the saved progress, and copying it out
  // could overwrite that progress.
  if (storage_ != Storage::Ready) return;
  ember_js_persist();
}

void WebPlatform::FrameDrawn() { ember_js_frame_drawn(); }

void WebPlatform::KeepScreenOn(bool on) { ember_js_screen_awake(on ? 1 : 0); }

void WebPlatform::OnTouch(int kind, int id, float x, float y) {
  const glm::vec2 p(x, y);
  switch (kind) {
    case 0:
      Input::Push({InputEvent::Type::TouchBegin, p, id});
      // Every finger is reported as a touch, but one also drives the pointer. If finger 5 lands
      // and then 7, only 5 moves the pointer. When 5 lifts, 7 does not take over; the next finger
      // to land does.
      if (pointerFinger_ < 0 && !mouseHeld_) {
        pointerFinger_ = id;
        Input::Push({InputEvent::Type::PointerMove, p, keys::Unknown});
        Input::Push({InputEvent::Type::PointerDown, p, keys::Unknown});
      }
      break;
    case 1:
      Input::Push({InputEvent::Type::TouchMove, p, id});
      if (id == pointerFinger_) Input::Push({InputEvent::Type::PointerMove, p, keys::Unknown});
      break;
    // A cancelled touch also releases the pointer, which would otherwise stay pressed.
    default:  // end or cancel
      Input::Push({InputEvent::Type::TouchEnd, p, id});
      if (id == pointerFinger_) {
        pointerFinger_ = -1;
        Input::Push({InputEvent::Type::PointerUp, p, keys::Unknown});
      }
      break;
  }
}

void WebPlatform::OnMouse(int kind, float x, float y) {
  const glm::vec2 p(x, y);
  // OnTouch takes the pointer only while the mouse is up, so a mouse release dropped here cannot
  // leave mouseHeld_ stuck.
  if (pointerFinger_ >= 0) return;  // a finger owns the pointer
  switch (kind) {
    case 0:
      if (mouseHeld_) break;
      mouseHeld_ = true;
      Input::Push({InputEvent::Type::PointerMove, p, keys::Unknown});
      Input::Push({InputEvent::Type::PointerDown, p, keys::Unknown});
      break;
    case 1: Input::Push({InputEvent::Type::PointerMove, p, keys::Unknown}); break;
    default:
      // Skips a release whose press was not taken, for example one made while a finger owned the
      // pointer.
      if (!mouseHeld_) break;
      mouseHeld_ = false;
      Input::Push({InputEvent::Type::PointerUp, p, keys::Unknown});
      break;
  }
}

void WebPlatform::OnKey(int key, bool down) {
  Input::Push({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, glm::vec2(0.0f), key});
}

void WebPlatform::OnVisibility(bool hidden) {
  // Repeated reports of the same state end here, so the saving and the callback run once per
  // change.
  if (hidden == hidden_) return;
  hidden_ = hidden;
  AudioService::Instance().SetPaused(hidden);
  if (hidden) {
    // The page may not come back (tab closed, phone locked for good): keep what changed now.
    Haptics::Instance().StopContinuous();
    // Showing the page again does not undo this here; whoever wants the screen kept on has to ask
    // again.
    KeepScreenOn(false);
    Preferences::Instance().SaveIfDirty();
    // Must follow the save, so that the copy includes the new file. A save that replaced the file
    // has already persisted through the saved hook; this call also covers the case where nothing
    // was dirty.
    PersistStorage();
  }
  if (onVisibility) onVisibility(hidden);
}

void WebPlatform::OnSafeArea(float top, float bottom, float left, float right) {
  SafeArea::Set(top, bottom, left, right);
}

}  // namespace engine

// Called by the page glue.
extern "C" {
// C linkage keeps the exported names unmangled for the page, and EMSCRIPTEN_KEEPALIVE stops the
// linker from dropping functions that no C++ code calls.
EMSCRIPTEN_KEEPALIVE void ember_web_touch(int kind, int id, float x, float y) {
  engine::WebPlatform::Instance().OnTouch(kind, id, x, y);
}
EMSCRIPTEN_KEEPALIVE void ember_web_mouse(int kind, float x, float y) {
  engine::WebPlatform::Instance().OnMouse(kind, x, y);
}
EMSCRIPTEN_KEEPALIVE void ember_web_key(int key, int down) { engine::WebPlatform::Instance().OnKey(key, down != 0); }
EMSCRIPTEN_KEEPALIVE void ember_web_visibility(int hidden) {
  engine::WebPlatform::Instance().OnVisibility(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void ember_web_safe_area(float top, float bottom, float left, float right) {
  engine::WebPlatform::Instance().OnSafeArea(top, bottom, left, right);
}
EMSCRIPTEN_KEEPALIVE void ember_web_storage_read(int ok) { engine::WebPlatform::Instance().OnStorageRead(ok != 0); }
}
