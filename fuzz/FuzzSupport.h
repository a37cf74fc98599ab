// Shared set-up of the fuzz targets: the shipped Assets as the root that nested files resolve
// against, a quiet log, and a world for loaders that build objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Call once per input; the first call sets the process up.
void Setup();
std::string_view Text(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
