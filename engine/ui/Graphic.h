// Things the UI draws: a Graphic has a colour (its alpha fades it) and may take pointer hits.
// Image fills its rect with a shape; Text writes a string into its rect, with optional
// per-letter offsets and alphas that text effects animate.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  // False makes the graphic transparent to pointer hits (the press goes to what lies below).
  bool raycastTarget = true;

  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  void SetColor(const glm::vec4& c) { color = c; }

  // A multiplier a control lays over the colour (a button's pressed tint); not serialized.
  const glm::vec4& Tint() const { return tint_; }
  void SetTint(const glm::vec4& t) { tint_ = t; }
  // Colour as drawn before the alpha of enclosing canvas groups: color * tint.
  glm::vec4 DrawColor() const { return color * tint_; }

  // The rect this graphic fills (added with the graphic when the object has none).
  RectTransform* GetRectTransform() const;

 protected:
  void OnCreate() override;

 private:
  glm::vec4 tint_{1.0f};
};

// Shapes the UI renderer knows how to draw in a rect.
enum class ImageShape {
  Rect = 0,
  RoundedRect = 1,  // cornerRadius
  Circle = 2,       // the largest circle that fits
  Coin = 3,
  Gear = 4,
  VibrationIcon = 5,
  MusicIcon = 6,
  Star = 7,
  Spark = 8,
  Hand = 9,
  Custom = 10,  // drawn by game code; the UI only places it and tests hits
};

class Image : public Graphic {
 public:
  ImageShape shape = ImageShape::Rect;
  float cornerRadius = 0.0f;  // reference pixels, RoundedRect only
};

enum class TextAlignment {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

class Text : public Graphic {
 public:
  static constexpr const char* kDefaultFont = "fonts/Comfortaa-Bold.ttf";

  Text() { raycastTarget = false; }

  std::string text;
  std::string font = kDefaultFont;  // path under the Assets folder
  float fontSize = 48.0f;            // line height in reference pixels
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool bold = false;

  // Replaces the text and drops letter effects made for the old one.
  void SetText(std::string s);

  // Per-letter effects, index = codepoint index in `text` ('\n' counts). Offsets are in reference
  // pixels of this text's rect; letters past the end of either list have no offset and alpha 1.
  const std::vector<glm::vec2>& LetterOffsets() const { return letterOffsets_; }
  const std::vector<float>& LetterAlpha() const { return letterAlpha_; }
  // Resizes the effect lists to `count` letters (no allocation once they have been that long),
  // offsets zero and alpha 1 for new letters, and gives access for filling them.
  void ResizeLetterEffects(size_t count);
  std::vector<glm::vec2>& MutableLetterOffsets() { return letterOffsets_; }
  std::vector<float>& MutableLetterAlpha() { return letterAlpha_; }
  void ClearLetterEffects() {
    letterOffsets_.clear();
    letterAlpha_.clear();
  }

 private:
  std::vector<glm::vec2> letterOffsets_;
  std::vector<float> letterAlpha_;
};

// Number of codepoints in UTF-8 text (malformed bytes count one each).
size_t CountCodepoints(std::string_view text);

}  // namespace engine
