// The product's fixed facts, shared by the app, the data directory and the screenshot tool.
#pragma once

namespace game {
inline constexpr const char* kProductName = "Emberline";
}
