// A short text shown in the world (the lava's height counter). It can also play itself as a
// floating notice that pops in, fades out and goes back to its pool. It hides when a level ends.
#pragma once
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/components/WorldText.h"
#include "game/framework/Pool.h"

class TipUI : public engine::Component, public IPool {
 public:
  // Replaces the shown text; colour, scale and visibility stay as they are.
  void SetText(std::string_view value);
  // Shows `value` in `color`'s red, green and blue: scale 0.3 -> 1 over 0.5 s while the alpha
  // rises from 0 to 1, then the alpha falls to 0 over 0.3 s and the label goes back to its pool.
  void Play(std::string_view value, const glm::vec4& color);

  void Wake() override {}
  void Recycle() override {}

  engine::WorldText* text() const { return text_.Get(); }

  // Room for the state actions `labels` more labels register when they first show, readied
  // with the labels before play.
  static void ReserveStateActions(size_t labels);

 protected:
  void OnCreate() override;
  // Fail and Complete hide the label; the lava shows it again when a run starts.
  void OnStart() override;

 private:
  void Hide();
  void FadeOut();

  engine::Ref<engine::WorldText> text_;
};
