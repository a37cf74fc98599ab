// Small text helpers of the resource loader: positions in a file for syntax errors, colour
// strings and resource paths. Kept apart from the JSON reader so they can be tested alone.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine::assetdetail {

struct TextPosition {
  size_t line = 1;    // 1-based
  size_t column = 1;  // 1-based, in bytes
};

// Line and column of the character the JSON parser stopped at. `bytesRead` is the parser's
// count of characters read, the offending one included (so 1 means the first character).
TextPosition PositionOf(std::string_view text, size_t bytesRead);

// "#RRGGBB" (alpha 1) or "#RRGGBBAA", each pair 00..FF mapped to 0..1. `digits` reports 6 or 8.
bool ParseHexColour(std::string_view text, glm::vec4& out, int& digits);

// Turns a resource path ("Prefab/Stone", "./Prefab//Stone.json") into its cache key
// ("Prefab/Stone"). Paths stay inside the Assets folder: empty, absolute and ".." paths are
// refused with the reason in `why`.
bool NormalizeResourcePath(std::string_view raw, std::string& key, std::string& why);

}  // namespace engine::assetdetail
