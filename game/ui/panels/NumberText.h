// A number in one of the HUD's fixed rectangles (the coin balance, the level badges of the
// progress bar): shown at its layout's size while its digits fit the rectangle's width, and
// smaller when they would not, so a long number never runs out over what lies beside it.
#pragma once
#include <string>

namespace engine {
class Text;
}

class NumberText {
 public:
  // Shows `digits` (decimal digits) in `text`, at the largest size up to the layout's at which
  // any digits of that count fit the width of `text`'s rectangle.
  void Show(engine::Text& text, std::string digits);

 private:
  float layoutSize_ = 0.0f;  // the text's size in its layout, read on first use
};
