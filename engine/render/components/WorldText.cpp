// World text: change tracking and block metrics.
#include "engine/render/components/WorldText.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

WorldText::~WorldText() = default;

void WorldText::SetText(std::string_view value) {
  if (text != value) text.assign(value.data(), value.size());
}

// Compares the public fields with the values seen at the last call, so direct writes count too.
// Several changes between two calls raise the number once. The seen size starts at -1, so with the
// default size the first call returns 1.
std::uint32_t WorldText::Revision() const {
  if (text != seenText_ || size != seenSize_ || color != seenColor_ || alignment != seenAlignment_ ||
      anchor != seenAnchor_) {
    seenText_ = text;
    seenSize_ = size;
    seenColor_ = color;
    seenAlignment_ = alignment;
    seenAnchor_ = anchor;
    ++revision_;
  }
  return revision_;
}

int WorldText::LineCount() const {
  if (text.empty()) return 0;
  // A trailing newline opens one more, empty line: "a\n" counts as 2.
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int WorldText::LongestLine() const {
  int longest = 0, current = 0;
  // For "é\nab" the bytes of é are C3, counted, and A9, skipped, so the lines measure 1 and 2.
  for (unsigned char c : text) {
    if (c == '\n') {
      longest = std::max(longest, current);
      current = 0;
    } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the character before
      ++current;
    }
  }
  // The last line has no newline to close it, so it is compared here.
  return std::max(longest, current);
}

glm::vec2 WorldText::BlockSize() const {
  return {static_cast<float>(LongestLine()) * size * kAdvance, static_cast<float>(LineCount()) * size};
}

glm::vec2 WorldText::AnchorOffset() const {
  const glm::vec2 block = BlockSize();
  // Relies on Anchor being declared row by row, three to a row. MiddleRight is 5: column 2 gives
  // fx 1, row 1 gives fy 0.5, so a 0.9 by 0.5 block is offset by (-0.9, -0.25).
  const int a = static_cast<int>(anchor);
  const float fx = (a % 3) * 0.5f;        // left, centre, right
  const float fy = 1.0f - (a / 3) * 0.5f;  // upper, middle, lower
  return {-block.x * fx, -block.y * fy};
}

BoundingBox WorldText::Bounds() const {
  // Without this, empty text would give a zero-sized box at the object's position instead of an
  // empty one.
  if (text.empty()) return {};
  const glm::vec2 lo = AnchorOffset(), hi = lo + BlockSize();
  return BoundingBox::FromMinMax({lo.x, lo.y, 0.0f}, {hi.x, hi.y, 0.0f}).Transformed(GetTransform().LocalToWorld());
}

}  // namespace engine

EMBER_REGISTER(WorldText) {
  using engine::WorldText;
  engine::reflect::RegisterEnum<WorldText::Alignment>("WorldTextAlignment", "engine::WorldText::Alignment",
                                                      {{"Left", 0}, {"Center", 1}, {"Right", 2}});
  // AnchorOffset computes with these same numbers, so the enum, this table and that arithmetic
  // must change together.
  engine::reflect::RegisterEnum<WorldText::Anchor>(
      "WorldTextAnchor", "engine::WorldText::Anchor",
      {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
       {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  engine::reflect::Register<WorldText, engine::Renderer>("WorldText", "engine::WorldText")
      .Field("text", &WorldText::text)
      .Field("size", &WorldText::size)
      .Field("color", &WorldText::color)
      .Field("alignment", &WorldText::alignment)
      .Field("anchor", &WorldText::anchor);
}
