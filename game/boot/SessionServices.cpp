// Attaches the engine services to a session's world.
#include "game/boot/SessionServices.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "game/boot/FrameRenderer.h"
#include "game/boot/GameFiles.h"
#include "game/boot/GameSession.h"
#include "game/boot/SoundDirector.h"
#include "game/framework/Extend.h"
#include "game/framework/devtools/ScreenShot.h"

namespace game {
namespace {
// The UI event system of the running session (one session at a time).
std::unique_ptr<engine::EventSystem>& SessionEventSystem() {
  static std::unique_ptr<engine::EventSystem> es;
  return es;
}
std::unique_ptr<FrameRenderer>& SessionFrames() {
  static std::unique_ptr<FrameRenderer> frames;
  return frames;
}
// A headless renderer still starting on its worker thread.
std::unique_ptr<FrameRenderer>& StartingFrames() {
  static std::unique_ptr<FrameRenderer> frames;
  return frames;
}
bool& FinalScreenshotDone() {
  static bool done = false;
  return done;
}
void RemoveFrames(engine::World& world) {
  if (auto& frames = SessionFrames()) {
    frames->onWriteFailed = nullptr;
    world.RemoveSystem(frames.get());
    frames->Shutdown();
    frames.reset();
  }
}

void AddFrames(GameSession& session, std::unique_ptr<FrameRenderer> frames) {
  const SessionOptions& o = session.Options();
  frames->SetShots(o.shotsDir, o.every);
  frames->onWriteFailed = [&session](const std::string& what) { session.NoteFailure(what); };
  session.World().AddSystem(frames.get());
  SessionFrames() = std::move(frames);
}
}  // namespace

void SessionServices::Attach(GameSession& session) {
  engine::World& world = session.World();
  // The render layer tells physics and the utilities what shape a mesh object has.
  engine::MeshCollider::meshPoints = engine::MeshPointsOf;
  Extend::meshBounds = [](const engine::SceneObject& obj, glm::vec3& size) {
    const auto* r = obj.GetComponent<engine::MeshRenderer>();
    if (!r) return false;
    size = r->LocalBounds().Size();
    return true;
  };
  engine::Camera::reducedMotion = session.Options().reducedMotion;
  // The event system first: it must see this frame's press before anything else reacts.
  SessionEventSystem() = std::make_unique<engine::EventSystem>(world);
  // Physics keeps this world's colliders; its contacts and the tweens run where the session's
  // frame names them (SessionFrame).
  engine::Physics::Instance().Attach(world);
  engine::AudioService::Instance().Init(session.Options().wantAudio, session.Options().audioAfterFirstFrame
                                                                       ? engine::AudioService::Opening::AfterFirstFrame
                                                                       : engine::AudioService::Opening::Now);
  // Sounds and the music switch, for every session (window, browser, headless).
  engine::SceneObject* sound = world.CreateObject("[SoundDirector]");
  sound->SetPersistent(true);
  sound->AddComponent<SoundDirector>();

  // Pixels only where someone looks at them: a window, or headless screenshots, the screenshot
  // key's among them (without frames drawn its pictures would never be written).
  const SessionOptions& o = session.Options();
  FinalScreenshotDone() = false;
  if (o.window) {
    // The driver compiles the shader programs while the session loads its files; FinishAttach
    // checks them and adds the UI font the file check loaded.
    auto frames = std::make_unique<FrameRenderer>();
    if (frames->InitWithoutFont(false, o.width, o.height, /*waitForPrograms=*/false)) AddFrames(session, std::move(frames));
    else if (!o.shotsDir.empty()) session.NoteFailure("no frames can be drawn, so no shots are written to " + o.shotsDir);
  } else if (!o.screenshot.empty() || !o.shotsDir.empty() || session.ScriptPresses(ScreenShot::kTakeKey)) {
    StartingFrames() = std::make_unique<FrameRenderer>();
    StartingFrames()->StartInit(o.width, o.height, UiFontPath());
  }
}

void SessionServices::FinishAttach(GameSession& session, std::unique_ptr<engine::Font> checkedFont) {
  if (FrameRenderer* window = Frames(); window && !window->FinishPrograms()) {
    RemoveFrames(session.World());
    if (!session.Options().shotsDir.empty())
      session.NoteFailure("no frames can be drawn, so no shots are written to " + session.Options().shotsDir);
  } else if (window) {
    window->UseFont(std::move(checkedFont), UiFontPath());  // the one the file check loaded
    return;
  }
  std::unique_ptr<FrameRenderer> frames = std::move(StartingFrames());
  if (!frames) return;
  if (frames->FinishInit(std::move(checkedFont))) {
    // A headless run of known length, or one writing periodic shots, draws only what it saves.
    const SessionOptions& o = session.Options();
    if (o.frames || !o.shotsDir.empty()) frames->DrawOnlySavedFrames(o.screenshot.empty() || !o.frames ? -1 : *o.frames);
    AddFrames(session, std::move(frames));
  } else if (!session.Options().shotsDir.empty()) {
    session.NoteFailure("no frames can be drawn, so no shots are written to " + session.Options().shotsDir);
  }
}

FrameRenderer* SessionServices::Frames() { return SessionFrames().get(); }

bool SessionServices::WriteFinalScreenshot(GameSession& session) {
  const std::string& path = session.Options().screenshot;
  if (path.empty() || FinalScreenshotDone()) return true;
  FinalScreenshotDone() = true;
  return SessionFrames() && SessionFrames()->WriteLastFrame(path);
}

void SessionServices::Detach(GameSession& session) {
  engine::World& world = session.World();
  StartingFrames().reset();  // a session that never finished starting: its renderer stops
  if (!WriteFinalScreenshot(session)) engine::Log::Warn("cannot write the screenshot " + session.Options().screenshot);
  RemoveFrames(world);
  world.RemoveSystem(&engine::Tweens::Instance());
  engine::Physics::Instance().Detach(world);
  SessionEventSystem().reset();
  engine::AudioService::Instance().Shutdown();
}

}  // namespace game
