// Text with letter effects written as tags: ShowText("<bounce>TRY AGAIN</bounce>") shows
// "TRY AGAIN" with its letters hopping in turn. It drives the Text on the same object: the Text
// gets the plain string and, every frame, one offset and alpha per letter.
//
// Tags: <bounce> letters hop up and land, one after the other; <wave> letters ride a sine wave
// up and down; <shake> letters jitter in place. Tags nest; an unknown tag is removed and its
// content shown plain; a '<' that does not start a tag is shown as it is.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class AnimatedText : public Component {
 public:
  enum Effect : std::uint8_t { kBounce = 1, kWave = 2, kShake = 4 };

  float amplitude = 24.0f;    // reference pixels
  float speed = 1.5f;         // hops (or waves) per second of each letter
  float letterDelay = 0.08f;  // seconds between neighbouring letters
  bool unscaledTime = true;   // keeps moving while the game is paused

  // Parses the tags, hands the plain text to the Text and restarts the animation.
  void ShowText(std::string_view markup);
  const std::string& PlainText() const { return plain_; }
  // Effect flags of each letter of the plain text (codepoint index).
  const std::vector<std::uint8_t>& LetterEffects() const { return effects_; }
  float Elapsed() const { return time_; }
  // Moves the animation to `seconds` after ShowText and updates the letters (tests, previews).
  void SetElapsed(float seconds);

  // The plain text and per-letter effect flags of `markup`, without touching any component.
  static void Parse(std::string_view markup, std::string& plain, std::vector<std::uint8_t>& effects);

 protected:
  void OnFrame() override;

 private:
  Text* TargetText();
  void UpdateLetters();

  std::string plain_;
  std::vector<std::uint8_t> effects_;
  float time_ = 0.0f;
  bool animated_ = false;  // some letter has an effect
};

}  // namespace engine
