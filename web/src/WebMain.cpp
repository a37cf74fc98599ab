// The browser entry point: reads the options the page passes (from its address' query), brings
// up the canvas and the saved data, then runs the same game session as the desktop app, one
// frame per animation frame of the browser. Nothing here ever blocks inside a frame.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Options.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiLayout.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/Font.h"
#include "game/boot/GameSession.h"
#include "game/boot/SessionServices.h"
#include "game/boot/WindowBehaviour.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/lava/PowerWarning.h"
#include "game/ui/panels/SettingPanel.h"
#include "game/ui/panels/TurnPhoneNotice.h"

namespace {

// The preferences folder. IDBFS names its database after the mount point, so this path must
// never change, or players lose their progress with the next release.
constexpr const char* kDataDir = "/persist/emberline";
constexpr const char* kAssets = "/Assets";

struct WebApp {
  Options options;
  std::unique_ptr<game::GameSession> session;
  game::WindowBehaviour* window = nullptr;  // focus pause and Escape, as in a desktop window
  bool storageDone = false;
  bool failed = false;
  double lastMs = -1;
  // Start-up costs in milliseconds, for the page's timing report.
  double sessionStartMs = -1, firstStepMs = -1;
};

WebApp& App() {
  static WebApp app;
  return app;
}

game::SessionOptions ToSession(const Options& o, int width, int height) {
  game::SessionOptions s = ToSessionOptions(o);
  s.headless = false;
  s.window = true;  // the page's WebGL context is current: the session draws into it
  s.width = width;
  s.height = height;
  s.dataDir = kDataDir;
  s.assets = kAssets;
  // The page has no files of its own to write: logs go to the console, no recordings or shots.
  s.record.clear();
  s.log.clear();
  s.screenshot.clear();
  s.shotsDir.clear();
  s.terminalLog = false;  // the platform's console sink shows the log
  s.wantAudio = true;
  // Nothing is heard before the first touch (the browser holds the sound until then), so the
  // first frame does not wait on the sound device or on making the clips and the music.
  s.audioAfterFirstFrame = true;
  return s;
}

void Fail(const std::string& why) {
  engine::Log::Error("web: " + why);
  App().failed = true;
  emscripten_cancel_main_loop();
}

// The game session, once the saved data is in memory (the session reads the preferences). It
// draws through the session's frame renderer into the page's WebGL context.
bool StartSession() {
  WebApp& app = App();
  const double began = emscripten_get_now();
  engine::WebPlatform& platform = engine::WebPlatform::Instance();
  app.session = std::make_unique<game::GameSession>(ToSession(app.options, platform.Width(), platform.Height()));
  std::string error;
  if (!app.session->Start(error)) {
    Fail(error);
    return false;
  }
  if (!game::SessionServices::Frames()) {
    Fail("the renderer cannot start");
    return false;
  }
  // The screen stays on while a level is played and may dim in every other state.
  if (auto* gm = app.session->World().FindComponent<ORVEX::Manager::GameManager>()) {
    for (GameState s : {GameState::Ready, GameState::Playing, GameState::Pause, GameState::Fail, GameState::Complete}) {
      const bool on = s == GameState::Playing;
      gm->RegistStateAction(s, ORVEX::Manager::GameManager::StateAction::Lambda(
                                   &platform, [on] { engine::WebPlatform::Instance().KeepScreenOn(on); }));
    }
  }
  app.window = &game::WindowBehaviour::AddTo(app.session->World());
  // Escape closes the settings; in Ready it would quit, which a page cannot: it stays.
  app.window->escapeQuits = false;
  if (platform.Hidden()) app.window->OnFocusChanged(false);
  app.sessionStartMs = emscripten_get_now() - began;
  return true;
}

void Frame() {
  WebApp& app = App();
  engine::WebPlatform& platform = engine::WebPlatform::Instance();
  if (app.failed || !app.storageDone) return;
  try {
    if (!app.session && !StartSession()) return;
    const double now = emscripten_get_now();
    if (platform.Hidden()) {
      app.lastMs = -1;  // no catching up on the time spent hidden
      return;
    }
    // The world caps a long step itself (World::kMaxFrameTime).
    const double dt = app.lastMs < 0 ? 1.0 / 60.0 : (now - app.lastMs) / 1000.0;
    app.lastMs = now;
    platform.FitCanvas();  // a new size reaches the renderer through the input queue
    const bool more = app.session->Step(static_cast<float>(dt));
    if (app.firstStepMs < 0) app.firstStepMs = emscripten_get_now() - now;
    platform.FrameDrawn();
    if (!more) {
      engine::Log::Info("web: the run is over");
      emscripten_cancel_main_loop();
    }
  } catch (const std::exception& e) {
    // Hooks catch their own failures; this is a last guard so one bad frame does not end the page.
    engine::Log::Error(std::string("web: failure in the frame: ") + e.what());
  }
}

}  // namespace

// What the page's test hooks read (window.emberline.state()): a JSON object, valid until the
// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ember_web_state() {
  WebApp& app = App();
  static std::string text;
  int gameState = -1;
  std::int64_t frame = 0;
  int hookFailures = 0;
  bool lowPower = false;
  bool turnNotice = false;
  if (app.session) {
    frame = app.session->Frame();
    hookFailures = app.session->World().HookFailures();
    if (auto* gm = app.session->World().FindComponent<ORVEX::Manager::GameManager>())
      gameState = static_cast<int>(gm->state);
    if (auto* warning = app.session->World().FindComponent<PowerWarning>()) lowPower = warning->IsLow();
    if (auto* notice = app.session->World().FindComponent<TurnPhoneNotice>()) turnNotice = notice->Showing();
  }
  const engine::Preferences& prefs = engine::Preferences::Instance();
  const engine::WebPlatform& platform = engine::WebPlatform::Instance();
  const glm::vec3 pointer = engine::Input::MousePosition();
  using Settings = ORVEX::UIFramework::SettingPanel;
  char buf[820];
  std::snprintf(buf, sizeof buf,
                "{\"started\":%s,\"failed\":%s,\"frame\":%lld,\"gameState\":%d,\"hookFailures\":%d,"
                "\"level\":%d,\"money\":%d,\"width\":%d,\"height\":%d,"
                "\"safeArea\":{\"top\":%g,\"bottom\":%g,\"left\":%g,\"right\":%g},"
                "\"hidden\":%s,\"audioPaused\":%s,\"pointer\":[%g,%g],\"held\":%s,"
                "\"sessionStartMs\":%g,\"firstStepMs\":%g,\"music\":%d,\"vibrator\":%d,"
                "\"lowPower\":%s,\"turnNotice\":%s,\"gameTime\":%g}",
                app.session ? "true" : "false", app.failed ? "true" : "false", static_cast<long long>(frame), gameState,
                hookFailures, prefs.GetInt(ORVEX::Manager::LevelManager::LevelKey),
                prefs.GetInt(ORVEX::Manager::MoneyManager::MoneyKey), platform.Width(), platform.Height(),
                engine::SafeArea::Top(), engine::SafeArea::Bottom(), engine::SafeArea::Left(), engine::SafeArea::Right(),
                platform.Hidden() ? "true" : "false", engine::AudioService::Instance().Paused() ? "true" : "false",
                pointer.x, pointer.y, engine::Input::GetMouseButton(0) ? "true" : "false", app.sessionStartMs, app.firstStepMs,
                prefs.GetInt(Settings::musicName, 1), prefs.GetInt(Settings::vibratorName, 1),
                lowPower ? "true" : "false", turnNotice ? "true" : "false", static_cast<double>(engine::Time::GameTime()));
  text = buf;
  return text.c_str();
}

// The page writes a UI path here ("Setting/SettingBtn") before asking ember_web_ui_center.
extern "C" EMSCRIPTEN_KEEPALIVE char* ember_web_path_buffer() {
  static char path[256];
  return path;
}

// The centre of the UI node at the path in ember_web_path_buffer under "[UI]", in canvas pixels
// from the lower left, as "[x,y]"; "null" while there is no game or the node is hidden. The test
// taps controls where the UI itself lays them out.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ember_web_ui_center() {
  static std::string text;
  std::optional<glm::vec2> centre;
  if (App().session) {
    char* path = ember_web_path_buffer();
    path[255] = '\0';
    centre = engine::ui::ScreenCenterOf(App().session->World(), "[UI]", path);
  }
  text = centre ? "[" + std::to_string(centre->x) + "," + std::to_string(centre->y) + "]" : "null";
  return text.c_str();
}

namespace {
[[gnu::noinline]] void ThrowProbe(int value) {
  if (value > 0) throw std::runtime_error("probe " + std::to_string(value));
}
}  // namespace

// 1 when a C++ exception thrown in one function is caught in another, as the game's hook
// boundaries need (the page test asks).
extern "C" EMSCRIPTEN_KEEPALIVE int ember_web_exceptions_work() {
  try {
    ThrowProbe(7);
  } catch (const std::runtime_error& e) {
    return std::string(e.what()) == "probe 7" ? 1 : 0;
  }
  return 0;
}

int main(int argc, char** argv) {
  WebApp& app = App();
  std::string error;
  if (!ParseOptions(argc, argv, app.options, error)) {
    std::fprintf(stderr, "emberline: %s (ignoring the page options)\n", error.c_str());
    app.options = Options{};
  }
  engine::WebPlatform& platform = engine::WebPlatform::Instance();
  // The browser reads the saved data (IndexedDB, in its own process) while the WebGL context is
  // made here; a page that cannot draw reads nothing.
  if (engine::WebPlatform::CanDraw()) platform.OpenStorage(kDataDir, [](bool) { App().storageDone = true; });
  if (!platform.Init(/*antialias=*/true)) return 1;
  platform.onVisibility = [](bool hidden) {
    if (App().window) App().window->OnFocusChanged(!hidden);
  };
  // 0 frames per second: one frame per animation frame of the browser (paused in hidden tabs).
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
