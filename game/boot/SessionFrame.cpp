// The game's frame, built in one place. The engine's steps (World::EngineFrame) stay in their
// order; the session names the physics of the fixed steps and the tween step itself, and its
// own steps go in before input, after the destroy step and after rendering.
#include "game/boot/SessionFrame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Preferences.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "game/automation/AutoPlayer.h"
#include "game/automation/LevelReport.h"
#include "game/boot/FrameRenderer.h"
#include "game/boot/GameSession.h"
#include "game/boot/SessionServices.h"

namespace game {
namespace {

// Puts `steps` right after the engine step named `anchor` (before it with `before`).
void Insert(engine::FrameList& list, const char* anchor, bool before, std::initializer_list<engine::FrameStep> steps) {
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const engine::FrameStep& s) { return std::strcmp(s.name, anchor) == 0; });
  if (at == list.end()) return;
  if (!before) ++at;
  list.insert(at, steps);
}

// Puts `step` in the place of the engine step of the same name.
void Replace(engine::FrameList& list, engine::FrameStep step) {
  for (engine::FrameStep& s : list)
    if (std::strcmp(s.name, step.name) == 0) s = std::move(step);
}

}  // namespace

engine::FrameList SessionFrame(GameSession& session) {
  GameSession* s = &session;
  engine::FrameList list = engine::World::EngineFrame();
  // After each fixed step's hooks, the trigger contacts it made begin and end.
  Replace(list, engine::World::FixedSteps([](engine::World& w) { engine::Physics::Instance().OnPhysicsStep(w); }));
  // Tweens move after the frame hooks and routines have started or stopped them.
  Replace(list, {"tweens", [](engine::World&) {
                   engine::Tweens::Instance().Step(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
                 }});
  Insert(list, "input and time", true,
         {
             // Tools and tests feed this frame's input before the engine reads it.
             {"session: before frame", [s](engine::World&) { for (auto& f : s->beforeFrame) f(*s); }},
             {"bot: steer", [s](engine::World& w) { if (auto* bot = s->Bot()) bot->BeforeFrame(w); }},
         });
  Insert(list, "input and time", false,
         {
             // A new size from the queue (a window or page resized, a script's size line): the
             // screen and what draws follow it before anything lays out or draws this frame.
             {"screen size", [](engine::World&) {
                if (const auto size = engine::Input::NewScreenSize()) {
                  engine::Screen::SetSize(size->x, size->y);
                  if (FrameRenderer* frames = SessionServices::Frames()) frames->Resize(size->x, size->y);
                }
              }},
         });
  Insert(list, "destroy", false,
         {
             // Progress and settings reach the saved file by the end of the frame that changed them.
             {"preferences flush", [](engine::World&) { engine::Preferences::Instance().SaveIfDirty(); }},
         });
  Insert(list, "render", false,
         {
             // Vibrations run down their time; the sound service lets each sound start again next
             // frame and advances the music's fades.
             {"haptics", [](engine::World&) { engine::Haptics::Instance().Update(engine::Time::UnscaledDeltaTime()); }},
             {"sound", [](engine::World&) { engine::AudioService::Instance().Update(); }},
             {"bot: watch", [s](engine::World& w) { if (auto* bot = s->Bot()) bot->AfterFrame(w); }},
             {"level report", [s](engine::World& w) {
                if (auto* report = s->Report()) {
                  report->AfterFrame(w);
                  if (report->Done()) s->RequestStop();
                }
              }},
             {"session: after frame", [s](engine::World&) { for (auto& f : s->afterFrame) f(*s); }},
             {"run end", [s](engine::World& w) {
                const auto& frames = s->Options().frames;
                if ((frames && w.Frame() >= *frames) || engine::Input::QuitRequested() ||
                    engine::Application::QuitRequested())
                  s->RequestStop();
              }},
         });
  return list;
}

}  // namespace game
