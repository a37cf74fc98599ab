// The root of a UI tree. A canvas sizes its root rect from the screen and a reference resolution,
// places its root in the world, and maps between its reference pixels, the world and the screen.
//
// Mapping: one world unit spans 100 reference pixels (the root's world scale is 0.01). A
// camera-space canvas sits on the plane `planeDistance` in front of its camera, facing it, its
// centre on the camera's axis; an overlay canvas does the same for an implicit camera at the
// origin looking along +z. Reference pixels map to the screen by `ScaleFactor()` around the screen
// centre, so UI world positions convert to pixels and back without a projection. A world-space
// canvas keeps the transform it is given and is projected through its camera (or the main one).
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Camera;
class RectTransform;
class Transform;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  // World units per reference pixel at the root of a screen-space canvas.
  static constexpr float kWorldScale = 0.01f;

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  // 0 fits the width to the reference width, 1 the height; between, a blend in log space.
  float matchWidthOrHeight = 0.5f;
  Ref<Camera> worldCamera;
  float planeDistance = 10.0f;  // world units in front of the camera
  // Canvases draw from low to high; pointer hits go to the highest first.
  int sortingOrder = 0;

  // exp(lerp(log(w / refW), log(h / refH), match)); 1 for a degenerate reference.
  static float ComputeScaleFactor(const glm::vec2& screenPx, const glm::vec2& reference, float match);
  // Screen pixels per reference pixel (1 for world-space canvases).
  float ScaleFactor() const;
  // The root rect's size in reference pixels: the screen size / ScaleFactor() for screen-space
  // canvases, the root RectTransform's own size for world-space ones.
  glm::vec2 RootSize() const;
  bool IsScreenSpace() const { return renderMode != CanvasRenderMode::WorldSpace; }

  // True when no enabled canvas lies above this one (nested canvases are parts of their root).
  bool IsRootCanvas() const;
  // The root canvas this one belongs to (itself when it is a root).
  Canvas* RootCanvas();
  // The camera a camera-space or world-space canvas maps through (worldCamera, else the main
  // camera for world space); nullptr for overlay canvases and missing cameras.
  Camera* MappingCamera() const;

  // Places the root in the world (screen-space modes) and sizes the root rect. The UI layout
  // pass calls it every frame; the mapping functions call it too, so they are always current.
  // A camera-space canvas whose camera sits below it in the hierarchy keeps its own place and
  // puts the camera planeDistance behind it instead.
  void UpdateRoot();

  // Reference pixels of the root's space (origin at the screen centre) to screen pixels and back.
  glm::vec2 CanvasToScreen(const glm::vec2& canvasPoint) const;
  glm::vec2 ScreenToCanvas(const glm::vec2& screenPx) const;
  // A world point to screen pixels (origin lower left).
  glm::vec2 WorldToScreen(const glm::vec3& world);
  // The point of the canvas plane under a screen pixel, in world space (screen-space canvases;
  // for world-space ones the point where the camera ray meets the canvas plane).
  glm::vec3 ScreenToWorld(const glm::vec2& screenPx);
  // Matrix from a node's own space (reference pixels) to the root's space. The node must be this
  // canvas's object or below it.
  glm::mat4 NodeToCanvas(const Transform& node) const;

  // Every canvas that is enabled on an active object, in any world (kept up to date by the
  // enable and disable hooks, so finding canvases never scans the world).
  static const std::vector<Canvas*>& EnabledCanvases();
  // Construction order of canvases: breaks ties between equal sorting orders.
  std::uint64_t Sequence() const { return sequence_; }

  Canvas();
  ~Canvas() override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ApplyRootScale(Transform& t);
  void ApplyRootRect();

  std::uint64_t sequence_ = 0;
};

// Fades, and turns off interaction and hits for, a whole subtree: the alpha of every group above
// a graphic multiplies the graphic's own.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;   // false: buttons below ignore presses
  bool blocksRaycasts = true; // false: graphics below take no pointer hits
};

// The product of the alphas of the enabled canvas groups on `node` and above it.
float InheritedGroupAlpha(const Transform& node);
// False when an enabled canvas group on `node` or above it turns off interaction / hits.
bool GroupsAllowInteraction(const Transform& node);
bool GroupsBlockRaycasts(const Transform& node);

}  // namespace engine
