// Anchors the game library; the product facts are header-only.
#include "game/core/GameInfo.h"
