// Root of the panel classes. Panels are plain objects owned by the UI manager, not components:
// the manager calls Awake() once, Show()/Hide() call OnEnter()/OnExit(); OnResume()/OnPause()
// are hooks for panels that want them.
#pragma once
#include "engine/core/Object.h"

namespace ORVEX::UIFramework {

class UIBase : public engine::Reflected {
 public:
  ~UIBase() override = default;

  virtual void Awake() {}
  virtual void OnEnter() {}
  virtual void OnResume() {}
  virtual void OnPause() {}
  virtual void OnExit() {}
};

}  // namespace ORVEX::UIFramework
