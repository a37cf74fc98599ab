// The one UI root of the game: the object "[UI]" under which every panel's layout copy lives,
// its canvas and rectangle, and the camera of its child "UICamera".
#pragma once
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ORVEX::UIFramework {

class UI {
 public:
  // Sets Root, and Canvas and Rect from the root's own components (all none for a none root).
  // Called once, when the UI manager is made.
  static void Initialize(engine::SceneObject* root);

  static engine::SceneObject* Root();
  static engine::Canvas* Canvas();
  static engine::RectTransform* Rect();
  // The camera of the root's child "UICamera", found on the first read and cached; while it is
  // not found every read searches again.
  static engine::Camera* UICamera();
};

}  // namespace ORVEX::UIFramework
