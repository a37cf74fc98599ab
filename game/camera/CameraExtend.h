// Finds the main camera (the camera on the active object tagged "MainCamera") and caches its
// transform until that object is destroyed.
#pragma once
#include "engine/core/Transform.h"

class CameraExtend {
 public:
  // The main camera's transform; nullptr when the world has no main camera.
  static engine::Transform* MainCamera();
};
