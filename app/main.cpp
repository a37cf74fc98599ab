// The emberline executable: parses the command line, picks a platform and runs the frame loop.
#include <cstdio>
#include <string>

#include "Options.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/boot/GameSession.h"
#include "game/boot/WindowBehaviour.h"

#if !defined(__EMSCRIPTEN__)
#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/platform/desktop/GlfwWindow.h"
#include "game/boot/GameFiles.h"
#include "game/boot/MessageScreen.h"
#endif

namespace {
// A run that cannot start says why in one line of plain text: the reason may quote what it was
// given (a path, a script line), which is outside text.
void Refuse(const std::string& why) { std::fprintf(stderr, "emberline: %s\n", engine::PrintableText(why).c_str()); }

game::SessionOptions ToSession(const Options& o, const char* argv0) {
  game::SessionOptions s = ToSessionOptions(o);
  if (s.assets.empty()) s.assets = engine::Application::FindAssetsNear(argv0);
  return s;
}
#if !defined(__EMSCRIPTEN__)
// A window whose game cannot start (no playable level, a missing panel layout) shows why until
// it is closed, rather than vanishing with the reason only in the log; the run still ends as
// refused. Without the UI font nothing could be shown, so the window closes at once.
int ShowWhyUntilClosed(engine::GlfwWindow& window, const std::string& why) {
  game::MessageScreen screen;
  if (!screen.Init(false, window.FramebufferWidth(), window.FramebufferHeight(), game::UiFontPath(), why)) return 2;
  while (!window.ShouldClose()) {
    screen.Draw();  // a frame of the message's world, the window's input and size included
    if (engine::Input::GetKeyDown(engine::keys::Escape)) window.RequestClose();
    window.SwapBuffers();
    window.WaitEvents(0.5);  // nothing moves: redraw on events only
  }
  return 2;
}

// Plays in a desktop window: the mouse is the finger, the frame follows vsync, and a hidden or
// unfocused window does not render busily.
int RunWindow(const Options& options, const char* argv0) {
  engine::GlfwWindow window;
  engine::GlfwWindow::Options wo;
  wo.width = options.width;
  wo.height = options.height;
  if (!window.Create(wo)) {
    std::fprintf(stderr, "emberline: cannot open a window; try --headless\n");
    return 2;
  }
  game::SessionOptions so = ToSession(options, argv0);
  so.headless = false;
  so.window = true;
  so.wantAudio = true;
  so.width = window.FramebufferWidth();
  so.height = window.FramebufferHeight();
  auto owned = std::make_unique<game::GameSession>(so);
  std::string error;
  if (!owned->Start(error)) {
    Refuse(error);
    owned.reset();  // its world goes before the message's own
    return ShowWhyUntilClosed(window, engine::PrintableText(error));
  }
  game::GameSession& session = *owned;
  game::WindowBehaviour* behaviour = &game::WindowBehaviour::AddTo(session.World());

  // The window puts its mouse, keys and sizes into the input queue itself (Escape reaches the
  // behaviour and a new size the renderer from there); the game learns whether it is in front.
  window.onActive = [&](bool active) { behaviour->OnFocusChanged(active); };

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!window.ShouldClose()) {
    // A minimised window, or one paused by losing focus, waits for events instead of spinning.
    if (window.Iconified() || (behaviour->PausedByFocus() && !window.Focused()))
      window.WaitEvents(0.25);
    else
      window.PollEvents();
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (!session.Step(dt)) break;
    window.SwapBuffers();
  }
  return 0;
}
#endif
}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    Refuse(error + " (see --help)");
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
#if !defined(__EMSCRIPTEN__)
  if (!options.headless) return RunWindow(options, argv[0]);
#endif
  game::GameSession session(ToSession(options, argv[0]));
  if (!session.Start(error)) {
    Refuse(error);
    return 2;
  }
  const int code = session.RunHeadless();
  std::printf("Ran %lld frames headless.\n", static_cast<long long>(session.Frame()));
  session.SaveForExit();
#if !defined(EMBER_FULL_TEARDOWN) && !defined(__EMSCRIPTEN__)
  // Everything the player owns is on disk and every output flushed: the rest of the teardown
  // would only hand memory, the GL context and the driver's threads back one by one, which the
  // system does at once. Sanitizer builds take the session apart, so their leak checks still
  // see every object.
  std::_Exit(code);
#endif
  return code;
}
