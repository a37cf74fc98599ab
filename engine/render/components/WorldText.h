// Text placed in the world (floating "+1" over a stone, labels on the island): the string, its
// character size in world units, colour with alpha, line alignment and the anchor point of the
// block. The block lies in the object's local xy plane and reads from -z, like the "quad" mesh.
// The back end lays out the glyphs; Revision() tells it when the text changed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/components/Renderer.h"

namespace engine {

class WorldText : public Renderer {
 public:
  enum class Alignment { Left, Center, Right };  // of each line within the block
  // Which point of the text block sits at the object's position.
  enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

  ~WorldText() override;

  std::string text;
  float size = 0.5f;  // character height in world units
  glm::vec4 color{1.0f};
  Alignment alignment = Alignment::Center;
  Anchor anchor = Anchor::MiddleCenter;

  // Changes the text; the same text again is not a change.
  void SetText(std::string_view value);
  const std::string& Text() const { return text; }
  // Grows on every change made through SetText or the fields above (compared each call).
  std::uint32_t Revision() const;

  int LineCount() const;
  int LongestLine() const;  // in characters (UTF-8 sequences count once)
  // Size of the block in the object's local units, with the nominal advance of 0.6 * size per
  // character (the back end's real glyph widths may differ slightly).
  glm::vec2 BlockSize() const;
  // Offset from the object's position to the block's lower-left corner, from the anchor.
  glm::vec2 AnchorOffset() const;
  BoundingBox Bounds() const override;

  static constexpr float kAdvance = 0.6f;  // nominal character advance, in character heights

 private:
  mutable std::string seenText_;
  mutable float seenSize_ = -1.0f;
  mutable glm::vec4 seenColor_{-1.0f};
  mutable Alignment seenAlignment_ = Alignment::Center;
  mutable Anchor seenAnchor_ = Anchor::MiddleCenter;
  mutable std::uint32_t revision_ = 0;
};

}  // namespace engine
