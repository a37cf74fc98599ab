// The retry after a lost level.
#include "game/ui/panels/FailPanel.h"

// Across into camera/: the retry flies the camera back to the overview.
#include "game/camera/CameraExtend.h"
#include "game/camera/CameraFollow.h"
#include "game/core/GameManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/framework/Extend.h"
#include "game/lava/FailReason.h"
#include "game/ui/WinAttribute.h"

namespace ORVEX::UIFramework {

// Drives the lost-level panel from the Fail state to the retry. The panel sets itself up hidden
// and listens for Fail, which leads to Show(), where the cause of the loss is turned into a reason
// and a hint. A tap on the button then hides the panel, sends the camera back to the overview and
// restores the obstacles.
void FailPanel::Awake() {
  UIComponent::Awake();
  if (FailBtn) FailBtn->AddListener(engine::Delegate<void()>::Bind<&FailPanel::OnRetry>(this));
  Hide();
  ORVEX::Manager::GameManager::Instance().RegistStateAction(GameState::Fail,
                                                            engine::Delegate<void()>::Bind<&FailPanel::ShowPanel>(this));
}

void FailPanel::Show() {
  UIComponent::Show();
  if (FailBtnText) FailBtnText->ShowText("<bounce>TRY AGAIN</bounce>");
  // Taken once and kept, so the reason and the hint speak of the same cause.
  const FailCause cause = fail_reason::TakeCurrent();
  if (ReasonText) ReasonText->SetText(fail_reason::Text(cause));
  if (ReasonHint) ReasonHint->SetText(fail_reason::Hint(cause));
}

void FailPanel::OnRetry() {
  Hide();
  engine::Transform* cam = CameraExtend::MainCamera();
  // A missing camera or CameraFollow is only logged; the obstacles below are still brought back.
  if (CameraFollow* follow = cam ? cam->Object().GetComponent<CameraFollow>() : nullptr)
    follow->MoveToGlobal();
  else
    Extend::Error("FailPanel: no main camera with a CameraFollow to fly back to the overview");
  // Checked apart from the camera, so either half of the retry runs without the other.
  if (::Scene* scene = ORVEX::Manager::SceneManager::Instance().Scene())
    scene->ReActiveCollider();
  else
    Extend::Error("FailPanel: no level scene to bring the obstacles back in");
}

void FailPanel::Declare() {
  engine::reflect::Register<FailPanel, FailPanelProp>("FailPanel", "ORVEX::UIFramework::FailPanel")
      .Attr(WinAttribute::Make(WinEnum::Fail, "UI/Fail", WinType::Normal, 2));
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(FailPanel) { ORVEX::UIFramework::FailPanel::Declare(); }
