// Easing evaluation and names; registers the enum so components can keep an Ease field in data.
#include "engine/tween/Ease.h"

#include "engine/core/TypeRegistry.h"
#include "engine/tween/EaseCurves.h"

namespace engine {
namespace {
// Indexed by the enum's number, so the order has to match Ease in Ease.h. A missing name would
// still compile and leave a null pointer at the end.
constexpr const char* kNames[kEaseCount] = {
    "Linear",
    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",
    "InSine",    "OutSine",    "InOutSine",
    "InExpo",    "OutExpo",    "InOutExpo",
    "InCirc",    "OutCirc",    "InOutCirc",
    "InBack",    "OutBack",    "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};
}  // namespace

float Evaluate(Ease ease, float t) { return detail::EvaluateEase(ease, t); }

const char* EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  // The enum is stored in 8 bits, so a bad cast can hold a number past the last curve: 30 gives
  // "InOutBounce", 31 gives "?".
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

}  // namespace engine

EMBER_REGISTER(EngineEase) {
  std::vector<std::pair<std::string, int>> members;
  // Default shares OutQuad's number, 2, so it gets no entry of its own.
  for (int i = 0; i < engine::kEaseCount; ++i) members.emplace_back(engine::EaseName(static_cast<engine::Ease>(i)), i);
  engine::reflect::RegisterEnum<engine::Ease>("Ease", "Ease", std::move(members));
}
