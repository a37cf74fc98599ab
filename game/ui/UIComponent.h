// Base of every concrete panel: Awake() loads the panel's layout template (from its window
// data), places a copy under the UI root and binds the declared control fields by path.
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

namespace ORVEX::UIFramework {

class UIComponent : public UIBase {
 public:
  // Loads, instantiates (same name as the template) and parents the layout copy under the UI
  // root keeping its local placement, then binds the fields. Derived panels call it first.
  void Awake() override;
  // Activates the layout copy, then OnEnter().
  virtual void Show();
  // Deactivates the layout copy, then OnExit().
  virtual void Hide();
  // Destroys the layout copy at once. The registries forget the panel in UIManager::Destory<T>.
  virtual void Destory();

  // The panel's layout copy and its transform (the root that bound paths start from).
  engine::SceneObject* gameObject() const { return gameObject_.Get(); }
  engine::Transform* transform() const;
  // Rectangles of the controls declared matchable, in binding order.
  const std::vector<engine::RectTransform*>& MatchableList() const { return matchableList_; }

 private:
  // Binds the non-public fields of the concrete class: its own and the protected ones of its
  // bases, base classes first, each in declaration order. Public fields and private fields of
  // base classes are not considered.
  void BindFields();

  engine::Ref<engine::SceneObject> gameObject_;
  std::vector<engine::RectTransform*> matchableList_;
};

}  // namespace ORVEX::UIFramework
