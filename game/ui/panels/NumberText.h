// A number in one of the fixed rectangles of the HUD and the reward panel (the coin balance, the
// level badges of the progress bar, the reward): shown at its layout's size while it fits the
// rectangle's width, and smaller when it would not, so a long number never runs out over what
// lies beside it.
#pragma once
#include <string>

namespace engine {
class Text;
}

class NumberText {
 public:
  // No digit of the UI font, and neither '$' nor the space, is wider than this share of its line
  // height ('4' is the widest), so n of them at size s are at most n * kWidestDigit * s wide.
  static constexpr float kWidestDigit = 0.59f;

  // Shows `digits` (decimal digits, and marks no wider than a digit, such as "$ ") in `text`, at
  // the largest size up to the layout's at which any such text of that length fits the width of
  // `text`'s rectangle.
  void Show(engine::Text& text, std::string digits);

 private:
  float layoutSize_ = 0.0f;  // the text's size in its layout, read on first use
};
