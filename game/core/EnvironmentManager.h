// Keeps its scene object, and everything below it (lights, the UI root's environment), across
// scene loads: its only behaviour is that of its singleton base.
#pragma once
#include "game/framework/MonoSingleton.h"

namespace ORVEX::Manager {

class EnvironmentManager : public MonoSingleton<EnvironmentManager> {};

}  // namespace ORVEX::Manager
