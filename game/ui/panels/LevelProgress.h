// How far the goal is: a bar under the power readout that fills as the stream goes from the
// level's start towards its goal vent, between the number of this level and of the next. It sits
// on the "Progress" node of the play layout, with the children "Fill", "From" and "To".
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ui/panels/NumberText.h"

class Scene;
namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class LevelProgress : public engine::Component {
 public:
  // How far ahead of the start the level's goal lies, along the flow (0 without a goal).
  static float GoalDistance(const ::Scene& scene);
  // The share of the way from the start (0) to the goal (1) the head has come.
  float ShareOfTheWay();
  float Shown() const { return shown_; }

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::Ref<::Scene> scene_;  // the level the goal distance was measured in
  float goal_ = 0.0f;
  engine::Ref<engine::RectTransform> fill_;
  engine::Ref<engine::Text> from_;
  engine::Ref<engine::Text> to_;
  NumberText fromText_, toText_;
  float fullWidth_ = 0.0f;
  float shown_ = -1.0f;
  int level_ = -1;
};
