// Internal: which UI roles a component plays (rect, graphic, text, group, ...), looked up by its
// dynamic type in a small table. The layout, drawing and hit-testing walks ask this for every
// component of every node each frame; a dynamic_cast per question costs far more.
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine::ui::detail {

enum UiKind : std::uint16_t {
  kRectTransform = 1 << 0,
  kGraphic = 1 << 1,
  kImage = 1 << 2,
  kText = 1 << 3,
  kCanvasGroup = 1 << 4,
  kButton = 1 << 5,
  kCanvas = 1 << 6,
  kSafeAreaFitter = 1 << 7,
};

// The roles of `c`'s dynamic type (found once per type with dynamic_cast, then remembered).
std::uint16_t KindsOf(const Component& c);

// The first component of `o` with `kind` (destroyed ones included: they stay valid memory until
// the frame ends, and callers that care test IsActiveAndEnabled()).
template <class T>
T* FirstOfKind(const SceneObject& o, std::uint16_t kind) {
  for (const auto& c : o.Components())
    if (KindsOf(*c) & kind) return static_cast<T*>(c.get());
  return nullptr;
}

}  // namespace engine::ui::detail
