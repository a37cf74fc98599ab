// Pooled "+5" / "-6" notices over the obstacles.
#include "game/ui/panels/PowerNotice.h"

#include <cmath>
#include <cstdio>

#include "engine/core/SceneObject.h"
#include "game/camera/CameraExtend.h"
#include "game/framework/ObjectPool.h"
#include "game/ui/panels/TipUI.h"

namespace power_notice {
namespace {
// The pool takes its path as a string: made once, not for every notice.
const std::string& PrefabPath() {
  static const std::string path = kPrefab;
  return path;
}
const glm::vec4 kGain{1.0f, 0.886f, 0.478f, 1.0f};  // the power line's yellow
const glm::vec4 kLoss{1.0f, 0.36f, 0.30f, 1.0f};
}  // namespace

std::string Format(float change) {
  char buffer[24];
  // Rounding to whole tenths comes first, so the test below sees the value that will be printed:
  // 2.96 becomes 30 tenths and reads "+3" rather than "+3.0", while 2.46 becomes 25 and reads
  // "+2.5".
  const float tenths = std::round(change * 10.0f);
  if (std::fmod(tenths, 10.0f) == 0.0f)
    std::snprintf(buffer, sizeof buffer, "%+d", static_cast<int>(tenths / 10.0f));
  else
    std::snprintf(buffer, sizeof buffer, "%+.1f", static_cast<double>(tenths / 10.0f));
  return buffer;
}

void Show(float change, const glm::vec3& at) {
  if (change == 0.0f) return;
  engine::Transform* camera = CameraExtend::MainCamera();
  // Without a main camera the notice keeps the identity rotation and is still shown.
  const glm::quat facing = camera ? camera->Rotation() : glm::quat(1, 0, 0, 0);
  TipUI* tip = ORVEX::Manager::ObjectPool::Instance().Instantiate<TipUI>(PrefabPath(), at + kOffset, facing);
  // The pointer is not kept, because the label hands itself back to the pool when its fade ends.
  if (tip) tip->Play(Format(change), change > 0.0f ? kGain : kLoss);
}

void Reserve(size_t count) { ORVEX::Manager::ObjectPool::Instance().Reserve<TipUI>(PrefabPath(), count); }

// Forwarded because it is the labels that register the state actions.
void ReserveStateActions(size_t count) { TipUI::ReserveStateActions(count); }

}  // namespace power_notice
