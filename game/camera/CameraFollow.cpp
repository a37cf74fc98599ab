// Camera trailing and the tweened moves between overview and play view.
#include "game/camera/CameraFollow.h"

#include <algorithm>

#include "engine/core/Delegate.h"
#include "engine/core/Time.h"
#include "engine/core/Input.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalScene.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/framework/Extend.h"
#include "game/framework/TimeHelp.h"
#include "game/lava/Lava.h"
#include "game/framework/RefCheck.h"
#include "game/ui/UIManager.h"
#include "game/ui/panels/PlayPanel.h"

using ORVEX::Manager::GameManager;
using ORVEX::Manager::SceneManager;

namespace {
// `what` names the reference for Need, so each anchor used below carries its own label.
engine::Transform& Anchor(const engine::Ref<engine::SceneObject>& r, const char* what) {
  return Need(r, what).GetTransform();
}
}  // namespace

void CameraFollow::OnStart() {
  SceneManager::Instance().RegistOnSceneChangeAction(
      engine::Delegate<void()>::Bind<&CameraFollow::ResetCameraPosition>(this));
  // Complete's actions run before the state becomes Complete, so MoveToGlobal starts under the old
  // state and asks for the state only when its flight ends.
  GameManager::Instance().RegistStateAction(GameState::Complete,
                                            engine::Delegate<void()>::Bind<&CameraFollow::MoveToGlobal>(this));
}

void CameraFollow::OnFrame() {
  // A selected UI element (a button just used) keeps presses and trailing away from the camera.
  if (engine::EventSystem::PressIsOnControl()) return;
  const GameState state = GameManager::Instance().state;
  if (state == GameState::Ready && engine::Input::GetMouseButtonDown(0)) MoveToPlay();
  // While the camera flies in, the state is still Ready, so trailing stays off and does not fight
  // the tween over the position.
  if (GameManager::Instance().state != GameState::Playing) return;
  engine::Transform& self = GetTransform();
  const glm::vec3 p = self.Position();
  const glm::vec3 t = Anchor(target, "CameraFollow.target").Position();
  // The share of the remaining gap closed this frame: at lerpSpeed 1 a 0.02 s frame closes 2 %.
  // After a 1.5 s hitch the clamp gives 1, which lands on the goal instead of overshooting it.
  const float c = std::clamp(engine::Time::DeltaTime() * lerpSpeed, 0.0f, 1.0f);
  self.SetPosition(p + (t + offset - p) * c);
}

// Each leg starts in the completion callback of the one before, so Playing begins about 1.5 s
// after the press. The callbacks hold references and check them again with Need, since the scene
// may be gone by then.
void CameraFollow::MoveToPlay() {
  Need(ORVEX::UIFramework::UIManager::Instance().Get<ORVEX::UIFramework::PlayPanel>(), "PlayPanel").FadeTap(0.0f);
  SceneManager& sm = SceneManager::Instance();
  // The move ends at the scene that was current at the press, even if the level changes meanwhile.
  const engine::Ref<Scene> scene = sm.Scene();
  Need(Lava::Active, "Lava.Active").Initialize();
  GlobalScene& overview = Need(sm.globalScene, "SceneManager.globalScene");
  engine::Transform& self = GetTransform();
  engine::tween::Move(self, Anchor(overview.middleCameraTrans, "GlobalScene.middleCameraTrans").Position(), 0.5f)
      .OnComplete([this, scene] {
        engine::Transform& cam = GetTransform();
        const engine::Transform& play = Anchor(Need(scene, "level scene").playCameraTrans, "Scene.playCameraTrans");
        engine::tween::Move(cam, play.Position(), 1.0f).OnComplete([this, scene] {
          Scene& s = Need(scene, "level scene");
          // Taken from the two anchors, not from the live camera or lava, so it is the same at
          // every start of a level. With the play anchor at (0, 12, -6) and the start at (0, 2, 0)
          // it is (0, 10, -6).
          offset = Anchor(s.playCameraTrans, "Scene.playCameraTrans").Position() -
                   Anchor(s.startTrans, "Scene.startTrans").Position();
          Need(SceneManager::Instance().globalScene, "SceneManager.globalScene").GameObject().SetActive(false);
          Extend::Log("切换到playing");
          // Comes last because OnFrame trails as soon as the state is Playing and needs the new
          // offset by then.
          GameManager::Instance().Switch(GameState::Playing);
        });
        // Runs beside the 1 s move and outlasts it by about a second. Trailing sets only the
        // position, so the turn can finish during play.
        engine::tween::Rotate(cam, play.Rotation(), 2.0f);
      });
}

void CameraFollow::MoveToGlobal() {
  // The overview as it is now stays the goal of the whole move.
  const engine::Ref<GlobalScene> overview = SceneManager::Instance().globalScene;
  GlobalScene& gs = Need(overview, "SceneManager.globalScene");
  // MoveToPlay switched the overview off on arrival, so it has to be shown again before the camera
  // flies back.
  gs.GameObject().SetActive(true);
  engine::Transform& self = GetTransform();
  engine::tween::Move(self, Anchor(gs.middleCameraTrans, "GlobalScene.middleCameraTrans").Position(), 1.0f)
      .OnComplete([this, overview] {
        GlobalScene& g = Need(overview, "overview scene");
        engine::tween::Move(GetTransform(), Anchor(g.globalCameraTrans, "GlobalScene.globalCameraTrans").Position(), 0.5f)
            .OnComplete([this, overview] {
              GameManager& gm = GameManager::Instance();
              // Any state but Complete, such as after a retry, goes straight to Ready. A won level
              // stays Complete, and its explosion starts about 2.5 s after the flight began: 1 s,
              // 0.5 s and the 1 s delay.
              if (gm.state != GameState::Complete) {
                gm.Switch(GameState::Ready);
                return;
              }
              TimeHelp::Delay(this, engine::Delegate<void()>::Lambda(this, [overview] {
                                Need(overview, "overview scene").PlayExplode();
                              }),
                              1.0f);
            });
      });
  engine::tween::Rotate(self, Anchor(gs.globalCameraTrans, "GlobalScene.globalCameraTrans").Rotation(), 2.0f);
}

// Places the camera without a tween, then switches, so the actions of Ready already find it at the
// overview.
void CameraFollow::ResetCameraPosition() {
  GlobalScene& gs = Need(SceneManager::Instance().globalScene, "SceneManager.globalScene");
  const engine::Transform& anchor = Anchor(gs.globalCameraTrans, "GlobalScene.globalCameraTrans");
  GetTransform().SetPositionAndRotation(anchor.Position(), anchor.Rotation());
  GameManager::Instance().Switch(GameState::Ready);
}

// The offset is not a registered field, because MoveToPlay works it out again on each arrival.
EMBER_REGISTER(CameraFollow) {
  engine::reflect::Register<CameraFollow, engine::Component>("CameraFollow", "CameraFollow")
      .Field("target", &CameraFollow::target)
      .Field("lerpSpeed", &CameraFollow::lerpSpeed);
}
